// zubsim: runs a compiled TI-89 / TI-92 Plus assembly program on the desktop
// and prints a transcript of what it draws.
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <iostream>
#include <iterator>

#include "sim/loader.h"
#include "sim/machine.h"
#include "sim/options.h"
#include "sim/png_writer.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// The emulator aborts the process on a few instructions it cannot run: end
// with the run's last line instead of a crash.
extern "C" void OnEmulatorAbort(int) {
  static const char kLine[] = "Error: the emulator aborted on an instruction it cannot run\n";
  [[maybe_unused]] auto written = write(STDOUT_FILENO, kLine, sizeof kLine - 1);
  _exit(kExitFailed);
}

int Run(const std::vector<std::string>& args) {
  using namespace zub::sim;
  Options options;
  options.fontDir = ZUBSIM_FONT_DIR;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::cerr << "zubsim: " << error << "\n" << Usage();
    return kExitBadInput;
  }
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  std::ifstream in(options.file, std::ios::binary);
  if (!in) {
    std::cerr << "zubsim: " << options.file << ": cannot open the file\n";
    return kExitBadInput;
  }
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  Executable program;
  if (!ParseExecutable(bytes, program, error)) {
    std::cerr << "zubsim: " << options.file << ": " << error << "\n";
    return kExitBadInput;
  }
  RunOptions run;
  run.model = options.model.value_or(program.model);
  run.keys = options.keys;
  run.holds = options.holds;
  run.maxSteps = options.maxSteps;
  run.fontDir = options.fontDir;
  std::cout << std::unitbuf;  // every transcript line out before a possible abort
  std::signal(SIGABRT, OnEmulatorAbort);
  Machine machine(run, std::cout);
  if (!machine.ready(error)) {
    std::cerr << "zubsim: " << error << "\n";
    return kExitFailed;
  }
  if (!machine.load(program, error)) {
    std::cerr << "zubsim: " << options.file << ": " << error << "\n";
    return kExitBadInput;
  }
  const RunResult result = machine.run();
  std::cout << (result.returned ? "End: " : "Error: ") << result.message << std::endl;
  // A compiled program restores the screen it found before it returns, so
  // the end shows nothing of it: the picture is the screen as the program
  // last waited for a key, or the end when it never waited.
  const auto& atKey = machine.displayAtLastKeyWait();
  if (!options.screenPng.empty() &&
      !WritePng(options.screenPng, atKey ? *atKey : machine.display(), options.scale, error)) {
    std::cerr << "zubsim: " << error << "\n";
    return kExitFailed;
  }
  return result.returned ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
