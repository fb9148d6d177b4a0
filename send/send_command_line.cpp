/*
 * Turns zubsend's arguments into a SendOptions value and picks the cable and port from those
 * options and the saved settings. Parsing walks the arguments once and stops at the first error,
 * --help or --version. The caller checks `error` before using the options. ChooseLinkSettings then
 * lays the given cable and port over what was saved.
 */
#include "send/send_command_line.h"

namespace zub::link {

const char* const kSendUsage =
    "Usage: zubsend [options] [--] FILE.89z|FILE.9xz...\n"
    "Sends calculator files over a link cable to a TI-89 or TI-89 Titanium (.89z)\n"
    "or a TI-92 Plus or Voyage 200 (.9xz), in the given order. The model comes from\n"
    "each file; the calculator must show its home screen.\n"
    "\n"
    "Options:\n"
    "  --cable CABLE    silverlink, directlink, graylink, blacklink, tiemu or vti\n"
    "                   (default: the cable of the last successful send, else silverlink)\n"
    "  --port N         1 to 4: the USB cable found first to fourth, the serial port\n"
    "                   /dev/ttyS0 to /dev/ttyS3, or the end of a virtual link\n"
    "                   (default: 1; 2 for tiemu and vti, whose emulator takes end 1)\n"
    "  --run            start the program after sending it (the last program file given)\n"
    "  --screen FILE    save the calculator's screen as a PNG picture at the end\n"
    "                   (after --run, once the program has had a second to draw)\n"
    "  --list           list the calculator's folders and variables at the end\n"
    "  -q               quiet: no progress, only errors\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "  --               end of the options: what follows are files\n"
    "\n"
    "The cable and port of a successful send are kept in $XDG_CONFIG_HOME/ZUB/link.conf\n"
    "(~/.config/ZUB/link.conf), which zubide shares.\n"
    "\n"
    "Exit status: 0 the calculator holds the files (and the rest asked for was done),\n"
    "1 the link failed, 2 usage error or a bad file (checked before the cable is opened).\n";

namespace {

// Only one digit from 1 to kMaxPort is taken: "0", "05" and "5" are refused, so a port given on
// the command line is never the default 0.
bool ParsePort(const std::string& text, int& port) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '0' + kMaxPort) return false;
  port = text[0] - '0';
  return true;
}

}  // namespace

SendOptions ParseSendCommandLine(const std::vector<std::string>& args, std::string& error) {
  SendOptions options;
  error.clear();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-", anything not starting with a dash and every argument after "--" are files; files
    // and options may be mixed in any order.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    const bool takesValue = arg == "--cable" || arg == "--port" || arg == "--screen";
    // The missing value is reported before the option is handled, so "zubsend --port" ends with
    // "--port needs a number from 1 to 4" instead of reading past the end.
    if (takesValue && i + 1 >= args.size()) {
      error = arg + (arg == "--cable"  ? " needs a cable: " + CableWords()
                     : arg == "--port" ? std::string(" needs a number from 1 to 4")
                                       : std::string(" needs a file name"));
      return options;
    }
    if (arg == "--") {
      optionsEnded = true;
    } else if (arg == "--cable") {
      options.cable = CableNamed(args[++i]);
      if (!options.cable) {
        error = "unknown cable " + args[i] + " (one of " + CableWords() + ")";
        return options;
      }
    } else if (arg == "--port") {
      if (!ParsePort(args[++i], options.port)) {
        error = "--port " + args[i] + ": a number from 1 to 4";
        return options;
      }
    } else if (arg == "--screen") {
      options.screenFile = args[++i];
      if (options.screenFile.empty()) {
        error = "--screen needs a file name";
        return options;
      }
    } else if (arg == "--run") {
      options.run = true;
    } else if (arg == "--list") {
      options.list = true;
    } else if (arg == "-q") {
      options.quiet = true;
    } else if (arg == "--help" || arg == "-h") {
      // Returning at once means arguments after --help or --version are not checked; a bad option
      // before them has already returned its error.
      options.help = true;
      return options;
    } else if (arg == "--version") {
      options.version = true;
      return options;
    } else {
      error = "unknown option " + arg;
      return options;
    }
  }
  return options;
}

LinkSettings ChooseLinkSettings(const SendOptions& options, const LinkSettings& saved) {
  LinkSettings chosen = saved;
  // A different cable drops the saved port and goes back to its own default, while the same cable
  // keeps it. With saved {GrayLink, 3}, --cable tiemu gives {TiEmu, 0}, which means port 2, and
  // --cable graylink keeps 3. A --port given next overrides either.
  if (options.cable && *options.cable != saved.cable) chosen = {*options.cable, 0};
  if (options.port > 0) chosen.port = options.port;
  return chosen;
}

}  // namespace zub::link
