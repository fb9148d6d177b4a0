// ZUB-Basic programs compiled by the project's compiler and run in zubsim:
// what the language's statements and conditions do, with the expected
// values worked out from what the program means.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "sim/tests/sim_test_util.h"
#include "translator/compiler.h"
#include "translator/module_source.h"

namespace zub::sim::test {
namespace {

// The program's lines joined with CR LF.
std::string Source(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

// The transcript of a one-module program run in zubsim; the test fails when
// the program does not compile.
ChildRun CompileAndRun(const std::string& source) {
  MemoryLog log;
  TextModules modules(std::vector<TextModules::Module>{{"prog.zub", source}});
  ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;
  Compiler compiler(log);
  compiler.Compile(modules, settings);
  if (!compiler.translated()) {
    ADD_FAILURE() << log.text();
    return {};
  }
  const auto image = AssembleListing(compiler.asmListing());
  return RunZubsim({WriteProgram("prog", image)});
}

// --- For at the ends of Integer and Long --------------------------------

struct ForCase {
  bool isLong;
  long long start, limit;
  bool hasStep;
  long long step;
};

// What the loop means: the passes from the start towards the limit in
// steps, the limit included; the variable's last value inside the loop
// (0 when there was no pass) and its value after the loop, the first value
// past the limit wrapped into the type as the machine's sums are.
struct ForOutcome {
  long long passes = 0, last = 0, after = 0;
};
ForOutcome Meaning(const ForCase& c) {
  const long long step = c.hasStep ? c.step : 1;
  ForOutcome o;
  if (step > 0 && c.start <= c.limit) o.passes = (c.limit - c.start) / step + 1;
  if (step <= 0 && c.start >= c.limit) o.passes = step == 0 ? -1 : (c.start - c.limit) / -step + 1;
  if (o.passes > 0) o.last = c.start + (o.passes - 1) * step;
  const long long after = c.start + (o.passes > 0 ? o.passes : 0) * step;
  const std::uint64_t bits = c.isLong ? 32 : 16;
  const std::uint64_t mask = (std::uint64_t{1} << bits) - 1;
  const std::uint64_t wrapped = static_cast<std::uint64_t>(after) & mask;
  o.after = static_cast<long long>(wrapped) - ((wrapped >> (bits - 1)) ? static_cast<long long>(mask) + 1 : 0);
  return o;
}

TEST(LanguagePrograms, ForEndsAfterItsLimitAtTheEndsOfTheType) {
  const long long imax = 32767, imin = -32768, lmax = 2147483647, lmin = -2147483647 - 1;
  const ForCase cases[] = {
      {false, 32766, imax, false, 0},
      {false, imax, imax, false, 0},
      {false, imax - 1, imax, true, 1},
      {false, imin + 2, imin, true, -1},
      {false, imin, imin, true, -1},
      {false, 30000, 32000, true, 1000},
      {false, 30000, 32500, true, 1000},
      {false, -30000, -32000, true, -1000},
      {false, -30000, -32500, true, -1000},
      {false, 100, imax, true, 16384},
      {false, imin, imax, true, imax},
      {false, imax, imin, true, imin},
      {false, imin, imax, true, 1},  // every Integer once
      {false, 1, 10, true, 3},
      {false, 10, 1, true, -3},
      {false, 5, 1, false, 0},
      {false, 1, 5, true, -1},
      {true, lmax - 2, lmax, false, 0},
      {true, lmin + 1, lmin, true, -1},
      {true, 2147483000, lmax, true, 100},
      {true, -2147483000, lmin, true, -100},
      {true, 0, lmax, true, 1073741824},
      {true, lmax, lmin + 1, true, -lmax},
      {true, 99998, 100001, false, 0},
  };
  // Each case twice: limit and step written as numbers, and held in
  // variables, whose values the compiler cannot know.
  std::vector<std::string> lines = {"Procedure MAIN:",         "  Local i as Integer", "  Local li as Integer",
                                    "  Local ilim as Integer", "  Local ist as Integer",
                                    "  Local x as Long",       "  Local lx as Long",   "  Local xlim as Long",
                                    "  Local xst as Long",     "  Local c as Long"};
  std::string expected;
  int number = 0;
  for (const ForCase& c : cases)
    for (bool inVariables : {false, true}) {
      const std::string v = c.isLong ? "x" : "i", last = c.isLong ? "lx" : "li";
      const std::string lim = c.isLong ? "xlim" : "ilim", st = c.isLong ? "xst" : "ist";
      std::string head = "  For " + v + " = " + std::to_string(c.start) + " To ";
      if (inVariables) {
        lines.push_back("  " + lim + " = " + std::to_string(c.limit));
        lines.push_back("  " + st + " = " + std::to_string(c.step));
        head += lim + (c.hasStep ? " Step " + st : "");
      } else {
        head += std::to_string(c.limit) + (c.hasStep ? " Step " + std::to_string(c.step) : "");
      }
      lines.insert(lines.end(), {"  c = 0", "  " + last + " = 0", head, "    c = c + 1", "    " + last + " = " + v,
                                 "  Next",
                                 "  Locate 1, 1, \"" + std::to_string(++number) + ": \" & c & \" \" & " + last +
                                     " & \" \" & " + v + ", 1"});
      const ForOutcome o = Meaning(c);
      expected += "DrawStr 1 1 \"" + std::to_string(number) + ": " + std::to_string(o.passes) + " " +
                  std::to_string(o.last) + " " + std::to_string(o.after) + "\"\n";
    }
  const ChildRun run = CompileAndRun(Source(lines));
  EXPECT_EQ(run.out, expected + "End: program returned\n") << run.err;
}

}  // namespace
}  // namespace zub::sim::test
