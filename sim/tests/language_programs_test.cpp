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
  o.after =
      static_cast<long long>(wrapped) - ((wrapped >> (bits - 1)) ? static_cast<long long>(mask) + 1 : 0);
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
  std::vector<std::string> lines = {
      "Procedure MAIN:",        "  Local i as Integer", "  Local li as Integer", "  Local ilim as Integer",
      "  Local ist as Integer", "  Local x as Long",    "  Local lx as Long",    "  Local xlim as Long",
      "  Local xst as Long",    "  Local c as Long"};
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
      lines.insert(lines.end(), {"  c = 0", "  " + last + " = 0", head, "    c = c + 1",
                                 "    " + last + " = " + v, "  Next",
                                 "  Locate 1, 1, \"" + std::to_string(++number) + ": \" & c & \" \" & " +
                                     last + " & \" \" & " + v + ", 1"});
      const ForOutcome o = Meaning(c);
      expected += "DrawStr 1 1 \"" + std::to_string(number) + ": " + std::to_string(o.passes) + " " +
                  std::to_string(o.last) + " " + std::to_string(o.after) + "\"\n";
    }
  const ChildRun run = CompileAndRun(Source(lines));
  EXPECT_EQ(run.out, expected + "End: program returned\n") << run.err;
}

// --- Conditions ----------------------------------------------------------

// Comparators and And/Or inside string literals are text; a bracket that
// does not hold a whole condition starts an expression.
TEST(LanguagePrograms, ConditionsReadLiteralsAndBracketsByTheirMeaning) {
  struct Case {
    const char* condition;
    bool holds;  // with a = 2, b = 3, n = 4, s = "a=b", v = "x<y>z"
  };
  const Case cases[] = {
      {"Len(\"a=b\") = 3", true},
      {"Len(\"a<>b\") <> 4", false},
      {"Find(v, \"<\") < Find(v, \">\")", true},
      {"Find(v, \">\") < Find(v, \"<\")", false},
      {"s = \"a=b\"", true},
      {"\"a=b\" = s", true},
      {"\"a<b\" = s", false},
      {"Len(\"x Or y\") = 6 And Len(\"And\") = 3", true},
      {"(b + 1) * 2 = 8", true},
      {"(a + b) > 3", true},
      {"(a + b) > 5", false},
      {"(n + 1) * 10 <= 50", true},
      {"Not (a + b) = 6", true},
      {"Not (a + b) = 5", false},
      {"((a + b) * 2 = 10)", true},
      {"((a + b) * 2 = 11)", false},
      {"(a) = 2", true},
      {"(a = 2) And (b = 3)", true},
      {"(a + b = 5 Or b = 0) And (a - b) * 2 = -2", true},
      {"Not (a = 2 And b = 3)", false},
  };
  std::vector<std::string> lines = {
      "Function Find(t as String, c as String) as Integer",
      "  Local p as Integer",
      "  For p = 1 To Len(t)",
      "    If Mid(t, p, 1) = c Then",
      "      Return p",
      "    EndIf",
      "  Next",
      "  Return 0",
      "Procedure MAIN:",
      "  Local a as Integer",
      "  Local b as Integer",
      "  Local n as Integer",
      "  Local k as Integer",
      "  Local i as Integer",
      "  Local s as String",
      "  Local v as String",
      "  Local r as String",
      "  a = 2",
      "  b = 3",
      "  n = 4",
      "  s = \"a=b\"",
      "  v = \"x<y>z\"",
      "  r = \"\"",
  };
  std::string expected;
  for (const Case& c : cases) {
    lines.insert(lines.end(), {std::string("  If ") + c.condition + " Then", "    r = r & \"T\"", "  Else",
                               "    r = r & \"F\"", "  EndIf"});
    expected += c.holds ? "T" : "F";
  }
  // Loops whose conditions start with a bracket: n counts up while
  // (n + 1) * 10 <= 50 (to 5) and until (n - 1) * 2 < 20 fails (to 11);
  // a bracketed step of 2 gives 1, 3, 5, 7, 9.
  lines.insert(
      lines.end(),
      {"  Locate 1, 1, r, 1", "  n = 0", "  Do While (n + 1) * 10 <= 50", "    n = n + 1", "  Loop",
       "  Locate 1, 1, \"do \" & n, 1", "  n = 0", "  Do", "    n = n + 1", "  Loop While (n - 1) * 2 < 20",
       "  Locate 1, 1, \"loop \" & n, 1", "  k = 1", "  r = \"\"", "  For i = 1 To 10 Step (k + 1)",
       "    r = r & i", "  Next", "  Locate 1, 1, \"for \" & r, 1"});
  const ChildRun run = CompileAndRun(Source(lines));
  EXPECT_EQ(run.out, "DrawStr 1 1 \"" + expected +
                         "\"\nDrawStr 1 1 \"do 5\"\nDrawStr 1 1 \"loop 11\"\nDrawStr 1 1 \"for 13579\"\n"
                         "End: program returned\n")
      << run.err;
}

}  // namespace
}  // namespace zub::sim::test
