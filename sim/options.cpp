#include "sim/options.h"

#include <charconv>

namespace zub::sim {
namespace {

bool ParseNumber(const std::string& text, std::uint64_t& out) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// K,K,...: decimal key codes 0 to 65535.
bool ParseKeys(const std::string& text, std::vector<int>& out) {
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::uint64_t key;
    if (!ParseNumber(text.substr(start, comma - start), key) || key > 0xFFFF) return false;
    out.push_back(int(key));
    start = comma + 1;
  }
  return true;
}

}  // namespace

std::string Usage() {
  return "usage: zubsim FILE.89z|FILE.9xz [options]\n"
         "Runs a TI-89 / TI-92 Plus assembly program and prints what it draws.\n"
         "\n"
         "  --keys K,K,...        the keys pressed when the program waits for one, in\n"
         "                        order (decimal codes, e.g. 13 ENTER, 264 ESC); the\n"
         "                        run fails when the program waits for a key after\n"
         "                        the last; keys never read are listed at the end\n"
         "  --hold NAME[@FROM-TO] hold a key down in the keyboard matrix; NAME is a\n"
         "                        KEY89_ or KEY92_ name (KEY89_ESC, KEY92_ENTER2, ...);\n"
         "                        FROM and TO count timer ticks (20 a second of\n"
         "                        calculator time; a wait for a key lasts half a\n"
         "                        second): held from tick FROM up to, not including,\n"
         "                        tick TO; NAME@FROM- holds it from FROM to the end;\n"
         "                        without @ the key is held the whole run; repeat\n"
         "                        for more keys; the key must be of the simulated\n"
         "                        model\n"
         "  --model 89|92p        calculator model (default: the file's)\n"
         "  --hw 1|2              hardware generation (default 2): the first (10 MHz)\n"
         "                        shows the memory port 0x600010 points to, the\n"
         "                        second (12 MHz) what is written to 0x4C00\n"
         "  --screen FILE.png     write what the display showed when the program\n"
         "                        last waited for a key (at the end if it never did),\n"
         "                        in four gray levels where the picture flips between\n"
         "                        planes; FILE.png is replaced only by a complete image\n"
         "  --planes PREFIX       write the two grayscale planes the display mixed at\n"
         "                        that moment, 240 x 128 pixels each, as\n"
         "                        PREFIX-dark.png and PREFIX-light.png (black: bit set)\n"
         "  --scale N             PNG pixels per calculator pixel (default 4)\n"
         "  --max-steps N         stop after N instructions (default 200000000)\n"
         "  --max-transcript N    stop when the transcript would pass N bytes\n"
         "                        (default 10000000)\n"
         "  --font-dir DIR        folder of the PCF fonts 4x6, 5x8, 6x10\n"
         "  --map FILE            the program's source map (zubc --map): faults name\n"
         "                        their source line (default: NAME.map beside\n"
         "                        NAME.89z or NAME.9xz, when there is one)\n"
         "  --trace-lines         print each source line as it starts to run\n"
         "                        (\"At main.zub:12\"); needs the source map\n"
         "  --max-trace-lines N   stop tracing after N lines (default 1000)\n"
         "  --debug               debug at source lines: commands in gdb's words from\n"
         "                        standard input (break FILE:LINE, run, next, step,\n"
         "                        print NAME, backtrace, help, quit); needs the\n"
         "                        source map\n"
         "  -h, --help            this text\n"
         "  --version             the version\n"
         "\n"
         "Exit status: 0 when the program returned, 1 when the run failed,\n"
         "2 for a bad command line or file.\n";
}

bool ParseOptions(std::span<const std::string> args, Options& out, std::string& error) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& v) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      v = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      out.help = true;
    } else if (a == "--version") {
      out.version = true;
    } else if (a == "--keys") {
      if (!value(v)) return false;
      if (!ParseKeys(v, out.keys)) {
        error = "bad key list (decimal codes separated by commas): " + v;
        return false;
      }
    } else if (a == "--hold") {
      if (!value(v)) return false;
      KeyHold hold;
      if (!ParseKeyHold(v, hold, error)) return false;
      out.holds.push_back(hold);
    } else if (a == "--model") {
      if (!value(v)) return false;
      if (v == "89") {
        out.model = Model::TI89;
      } else if (v == "92p") {
        out.model = Model::TI92Plus;
      } else {
        error = "unknown model (89 or 92p): " + v;
        return false;
      }
    } else if (a == "--hw") {
      if (!value(v)) return false;
      if (v == "1") {
        out.hardware = Generation::First;
      } else if (v == "2") {
        out.hardware = Generation::Second;
      } else {
        error = "unknown hardware generation (1 or 2): " + v;
        return false;
      }
    } else if (a == "--screen") {
      if (!value(out.screenPng)) return false;
    } else if (a == "--planes") {
      if (!value(out.planesPrefix)) return false;
      if (out.planesPrefix.empty()) {
        error = "--planes needs a file name prefix";
        return false;
      }
    } else if (a == "--scale") {
      std::uint64_t n;
      if (!value(v)) return false;
      if (!ParseNumber(v, n) || n < 1 || n > 16) {
        error = "bad scale (1 to 16): " + v;
        return false;
      }
      out.scale = int(n);
    } else if (a == "--max-steps") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.maxSteps) || out.maxSteps == 0) {
        error = "bad step count: " + v;
        return false;
      }
    } else if (a == "--max-transcript") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.maxTranscript) || out.maxTranscript == 0) {
        error = "bad transcript size (bytes, 1 or more): " + v;
        return false;
      }
    } else if (a == "--font-dir") {
      if (!value(out.fontDir)) return false;
    } else if (a == "--map") {
      if (!value(out.mapFile)) return false;
      if (out.mapFile.empty()) {
        error = "--map needs a file name";
        return false;
      }
    } else if (a == "--debug") {
      out.debug = true;
    } else if (a == "--trace-lines") {
      out.traceLines = true;
    } else if (a == "--max-trace-lines") {
      if (!value(v)) return false;
      if (!ParseNumber(v, out.maxTraceLines) || out.maxTraceLines == 0) {
        error = "bad trace line count: " + v;
        return false;
      }
    } else if (a.size() > 1 && a[0] == '-') {
      error = "unknown option: " + a;
      return false;
    } else if (out.file.empty()) {
      out.file = a;
    } else {
      error = "more than one program file: " + a;
      return false;
    }
  }
  if (out.file.empty() && !out.help && !out.version) {
    error = "no program file";
    return false;
  }
  return true;
}

}  // namespace zub::sim
