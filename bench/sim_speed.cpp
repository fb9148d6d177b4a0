// Emulation speed of zubsim: runs a long loop of the kind compiled programs
// contain and prints emulated 68000 instructions per second of host time,
// against the calculator's own 2 million a second.
#include <chrono>
#include <cstdio>
#include <sstream>

#include "assembler/assembler.h"
#include "sim/loader.h"
#include "sim/machine.h"
#include "sim/memory_map.h"

int main() {
  // 6 instructions an iteration: arithmetic, a push and pop, the count.
  const char* listing =
      "_main:\r\n"
      "\tmove.l\t#0,d0\r\n"
      "\tmove.l\t#20000000,d1\r\n"
      "loop:\r\n"
      "\tadd.l\t#3,d0\r\n"
      "\tmove.w\td0,-(a7)\r\n"
      "\tmove.w\t(a7)+,d3\r\n"
      "\tsub.l\t#1,d1\r\n"
      "\ttst.l\td1\r\n"
      "\tbne\tloop\r\n"
      "\trts\r\n";
  zub::MemoryLog log;
  const zub::AssemblyResult assembled = zub::Assemble(listing, log);
  if (!assembled.ok()) {
    std::fprintf(stderr, "%s", log.text().c_str());
    return 1;
  }
  zub::sim::Executable program;
  program.image = assembled.image;
  zub::sim::RunOptions options;
  options.maxSteps = 1'000'000'000;
  std::ostringstream transcript;
  zub::sim::Machine machine(options, transcript);
  std::string error;
  if (!machine.ready(error) || !machine.load(program, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const zub::sim::RunResult result = machine.run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.returned) {
    std::fprintf(stderr, "run failed: %s\n", result.message.c_str());
    return 1;
  }
  const double perSecond = double(result.steps) / seconds;
  std::printf("sim_speed: %llu instructions in %.3f s: %.1f million instructions/s, %.0fx the calculator\n",
              static_cast<unsigned long long>(result.steps), seconds, perSecond / 1e6,
              perSecond / double(zub::sim::kStepsPerSecond));
  return 0;
}
