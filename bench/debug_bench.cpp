// The debugger's cost (a benchmark, not a test): a run with breakpoints set
// that are never hit against the same run without any, and how long a step
// takes to answer (next and step over a line, next over a call that runs a
// long loop). Host processor time, best of several runs: the machine is
// shared.
//
//   build/debug_bench
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>
#include <string>

#include "sim/debugger.h"
#include "sim/loader.h"
#include "sim/machine.h"
#include "translator/compiler.h"

namespace {

namespace fs = std::filesystem;
using namespace zub;
using namespace zub::sim;

// A hot loop in MAIN; Never is compiled right after it (the same page of
// code) and never called: its lines carry the breakpoints.
constexpr const char* kProgram =
    "Public Total as Long\r\n"                      // 1
    "Function Work(n as Long) as Long\r\n"          // 2
    "  Local s as Long\r\n"                         // 3
    "  Local k as Long\r\n"                         // 4
    "  s = 0\r\n"                                   // 5
    "  For k = 1 To n\r\n"                          // 6
    "    s = s + k * 3 - k / 7\r\n"                 // 7
    "  Next\r\n"                                    // 8
    "  Return s\r\n"                                // 9
    "Procedure Never\r\n"                           // 10
    "  Total = 1\r\n"                               // 11
    "  Total = 2\r\n"                               // 12
    "  Total = 3\r\n"                               // 13
    "Procedure MAIN\r\n"                            // 14
    "  Local i as Integer\r\n"                      // 15
    "  For i = 1 To 2000\r\n"                       // 16
    "    Total = Total + Work(200)\r\n"             // 17
    "  Next\r\n"                                    // 18
    "  Locate 1, 1, \"t=\" & Total, 1\r\n";         // 19

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Compiled {
  Executable program;
  SourceMap map;
};

bool Compile(Compiled& out) {
  MemoryLog log;
  TextModules source(std::vector<TextModules::Module>{{"bench.zub", kProgram}});
  ProjectSettings settings;
  settings.name = "dbgbench";
  settings.ti92p = false;
  const fs::path dir = fs::temp_directory_path() / "zub_debug_bench";
  fs::create_directories(dir);
  settings.outputDir = dir.string();
  Compiler compiler(log);
  if (!compiler.Compile(source, settings)) {
    std::fprintf(stderr, "%s", log.text().c_str());
    return false;
  }
  out.map = compiler.sourceMap();
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadExecutableFile((dir / "dbgbench.89z").string(), bytes, error) || !ParseExecutable(bytes, out.program, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

// Seconds of one whole run, with `breakpoints` set (none of them hit) in a
// debug run, or a plain run when there are none and `debug` is false.
double TimeRun(const Compiled& c, bool debug, int breakpoints, std::uint64_t& steps) {
  RunOptions options;
  options.sourceMap = c.map;
  std::ostringstream transcript;
  Machine machine(options, transcript);
  std::string error;
  machine.load(c.program, error);
  const double start = CpuSeconds();
  if (!debug) {
    const RunResult result = machine.run();
    steps = result.steps;
    return CpuSeconds() - start;
  }
  Debugger debugger(machine);
  for (int line = 11; line < 11 + breakpoints; ++line) debugger.addBreakpoint("bench.zub:" + std::to_string(line), error);
  debugger.start(error);
  while (!debugger.advance(10'000'000)) {
  }
  steps = machine.result().steps;
  if (debugger.stop().kind != DebugStop::Kind::Returned) std::fprintf(stderr, "the debug run stopped early\n");
  return CpuSeconds() - start;
}

struct StepTimes {
  double total = 0, worst = 0;
  int count = 0;
  void add(double t) {
    total += t;
    worst = std::max(worst, t);
    ++count;
  }
};

}  // namespace

int main() {
  Compiled compiled;
  if (!Compile(compiled)) return 1;

  constexpr int kRounds = 5;
  std::uint64_t steps = 0;
  double plain = 1e9, debugNone = 1e9, debugThree = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    plain = std::min(plain, TimeRun(compiled, false, 0, steps));
    debugNone = std::min(debugNone, TimeRun(compiled, true, 0, steps));
    debugThree = std::min(debugThree, TimeRun(compiled, true, 3, steps));
  }
  std::printf("Run of %llu instructions (best of %d, host processor time)\n", (unsigned long long)steps, kRounds);
  std::printf("  plain run                               %8.1f ms\n", plain * 1e3);
  std::printf("  debug run, no breakpoints               %8.1f ms  (%+.1f %%)\n", debugNone * 1e3,
              (debugNone / plain - 1) * 100);
  std::printf("  debug run, 3 breakpoints never hit      %8.1f ms  (%+.1f %%; target within 10 %%)\n",
              debugThree * 1e3, (debugThree / plain - 1) * 100);

  // Steps: from a breakpoint in Work's loop, next and step over its lines;
  // then next over the call of Work from MAIN (200 passes of its loop).
  RunOptions options;
  options.sourceMap = compiled.map;
  std::ostringstream transcript;
  Machine machine(options, transcript);
  std::string error;
  machine.load(compiled.program, error);
  Debugger debugger(machine);
  const int inLoop = debugger.addBreakpoint("bench.zub:7", error);
  debugger.start(error);
  while (!debugger.advance(10'000'000)) {
  }
  debugger.deleteBreakpoint(inLoop);
  StepTimes lineSteps, callSteps;
  for (int i = 0; i < 300 && debugger.paused(); ++i) {
    const double start = CpuSeconds();
    debugger.command(i % 2 ? Debugger::Command::Step : Debugger::Command::Next, error);
    while (!debugger.advance(10'000'000)) {
    }
    lineSteps.add(CpuSeconds() - start);
  }
  // Out to MAIN, then over the calls.
  debugger.command(Debugger::Command::Finish, error);
  while (!debugger.advance(10'000'000)) {
  }
  for (int i = 0; i < 60 && debugger.paused(); ++i) {
    const auto frames = debugger.backtrace();
    const bool atCall = !frames.empty() && frames[0].line == 17;
    const double start = CpuSeconds();
    debugger.command(Debugger::Command::Next, error);
    while (!debugger.advance(10'000'000)) {
    }
    if (atCall) callSteps.add(CpuSeconds() - start);
  }
  std::printf("Steps (target: each under 50 ms)\n");
  std::printf("  next/step over a line: %d steps, mean %.3f ms, worst %.3f ms\n", lineSteps.count,
              lineSteps.count ? lineSteps.total / lineSteps.count * 1e3 : 0.0, lineSteps.worst * 1e3);
  std::printf("  next over a call of 200 loop passes: %d steps, mean %.3f ms, worst %.3f ms\n", callSteps.count,
              callSteps.count ? callSteps.total / callSteps.count * 1e3 : 0.0, callSteps.worst * 1e3);
  return 0;
}
