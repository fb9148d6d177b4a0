#include "cli/command_line.h"

namespace zub::cli {

const char* const kUsage =
    "Usage: zubc [options] [--] FILE.zub...\n"
    "       zubc [options] [--] PROJECT.zubproj\n"
    "Compiles ZUB-Basic modules, or the modules, tiles and bitmaps of a project file,\n"
    "into TI-89 (.89z) and TI-92 Plus (.9xz) executables. With a project file, the\n"
    "options below override its name, comment, targets and output folder.\n"
    "\n"
    "Options:\n"
    "  -o DIR           output folder, created when missing (default: the current folder,\n"
    "                   or the project file's)\n"
    "  --name NAME      on-calculator name (default: myprojct)\n"
    "  --comment TEXT   comment stored in the program (default: \"Made with ZUB\")\n"
    "  --no-ti89        do not write the TI-89 file\n"
    "  --no-ti92p       do not write the TI-92 Plus file\n"
    "  -S FILE          also write the assembly listing to FILE\n"
    "  --map FILE       also write the source map to FILE: the source line of every\n"
    "                   instruction, for zubsim (which finds NAME.map beside NAME.89z)\n"
    "  -q               quiet: print only warnings and errors\n"
    "  -h, --help       show this help\n"
    "  --version        show the version\n"
    "  --               end of the options: what follows are module files\n"
    "\n"
    "Exit status: 0 executables written, 1 compilation failed, 2 usage error or unreadable input.\n";

namespace {

// Options that take the next argument as their value.
struct ValueOption {
  std::string_view name;
  std::string& (*field)(Options&);
  std::string_view missing;  // the message when the value is missing
  bool Options::*given;      // set when the option is there, or nullptr
};
constexpr ValueOption kValueOptions[] = {
    {"-o", [](Options& o) -> std::string& { return o.settings.outputDir; }, "-o needs a folder",
     &Options::outputGiven},
    {"--name", [](Options& o) -> std::string& { return o.settings.name; }, "--name needs a name",
     &Options::nameGiven},
    {"--comment", [](Options& o) -> std::string& { return o.settings.comment; }, "--comment needs a text",
     &Options::commentGiven},
    {"-S", [](Options& o) -> std::string& { return o.listingFile; }, "-S needs a file name", nullptr},
    {"--map", [](Options& o) -> std::string& { return o.mapFile; }, "--map needs a file name", nullptr},
};

struct FlagOption {
  std::string_view name;
  void (*set)(Options&);
};
constexpr FlagOption kFlags[] = {
    {"--help", [](Options& o) { o.help = true; }},
    {"-h", [](Options& o) { o.help = true; }},
    {"--version", [](Options& o) { o.version = true; }},
    {"--no-ti89", [](Options& o) { o.settings.ti89 = false; }},
    {"--no-ti92p", [](Options& o) { o.settings.ti92p = false; }},
    {"-q", [](Options& o) { o.quiet = true; }},
};

}  // namespace

Options ParseCommandLine(const std::vector<std::string>& args, std::string& error) {
  Options options;
  error.clear();
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      options.files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    bool known = false;
    for (const auto& o : kValueOptions)
      if (arg == o.name) {
        if (i + 1 >= args.size()) {
          error = o.missing;
          return options;
        }
        o.field(options) = args[++i];
        if (o.given) options.*o.given = true;
        known = true;
      }
    for (const auto& o : kFlags)
      if (arg == o.name) {
        o.set(options);
        known = true;
      }
    if (!known) {
      error = "unknown option " + arg;
      return options;
    }
    if (options.help || options.version) return options;
  }
  return options;
}

}  // namespace zub::cli
