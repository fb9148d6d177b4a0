// Debugging at source lines: programs whose order of lines and values are
// worked out by hand, stepped through the debugging engine; and a session
// in gdb's words driven through zubsim --debug from a script.
#include "sim/debugger.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "sim/loader.h"
#include "sim/machine.h"
#include "sim/tests/sim_test_util.h"
#include "translator/compiler.h"

namespace zub::sim::test {
namespace {

namespace fs = std::filesystem;
using Modules = std::vector<TextModules::Module>;

// A compiled program, its machine (loaded, not started) and a debugger.
struct Debugged {
  Executable program;
  std::ostringstream transcript;
  std::unique_ptr<Machine> machine;
  std::unique_ptr<Debugger> debugger;

  explicit Debugged(const Modules& modules, std::vector<int> keys = {}) {
    MemoryLog log;
    TextModules source(modules);
    ProjectSettings settings;
    settings.name = "dbg";
    settings.ti92p = false;
    settings.outputDir = fs::path(TempPath("dbg.89z")).parent_path().string();
    Compiler compiler(log);
    EXPECT_TRUE(compiler.Compile(source, settings)) << log.text();
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(ReadExecutableFile(TempPath("dbg.89z"), bytes, error)) << error;
    EXPECT_TRUE(ParseExecutable(bytes, program, error)) << error;
    RunOptions options;
    options.sourceMap = compiler.sourceMap();
    options.keys = std::move(keys);
    machine = std::make_unique<Machine>(options, transcript);
    EXPECT_TRUE(machine->load(program, error)) << error;
    debugger = std::make_unique<Debugger>(*machine);
  }

  void wait() {
    for (int i = 0; i < 10000 && !debugger->advance(1'000'000); ++i) {
    }
  }
  void start(bool pauseAtFirstLine = true) {
    std::string error;
    ASSERT_TRUE(debugger->start(error, pauseAtFirstLine)) << error;
    wait();
  }
  // Carries out a command; false when it could not start.
  bool go(Debugger::Command command, long untilLine = 0) {
    std::string error;
    if (!debugger->command(command, error, untilLine)) return false;
    wait();
    return true;
  }
  long line() const {
    const auto frames = debugger->backtrace();
    return frames.empty() ? 0 : frames[0].line;
  }
  std::string routine() const {
    const auto frames = debugger->backtrace();
    return frames.empty() || !frames[0].routine ? "" : frames[0].routine->name;
  }
  std::string value(std::string_view name) const {
    std::string error;
    const auto v = debugger->value(name, error);
    return v ? v->text : error;
  }
  int breakAt(const std::string& where) {
    std::string error;
    const int number = debugger->addBreakpoint(where, error);
    EXPECT_NE(number, 0) << where << ": " << error;
    return number;
  }
};

// A loop of three passes, a Do While loop and an If whose condition calls
// a function.
const char* const kLoops =
    "Public Sum as Integer\r\n"               // 1
    "\r\n"                                    // 2
    "Function Sq(v as Integer) as Integer\r\n"  // 3
    "  Return v * v\r\n"                      // 4
    "\r\n"                                    // 5
    "Procedure MAIN\r\n"                      // 6
    "  Local i as Integer\r\n"                // 7
    "  For i = 1 To 3\r\n"                    // 8
    "    Sum = Sum + Sq(i)\r\n"               // 9
    "  Next\r\n"                              // 10
    "  Do While Sum < 20\r\n"                 // 11
    "    Sum = Sum + 1\r\n"                   // 12
    "  Loop\r\n"                              // 13
    "  If Sq(2) = 4 Then\r\n"                 // 14
    "    Sum = Sum * 2\r\n"                   // 15
    "  EndIf\r\n";                            // 16

struct Stop {
  long line;
  int sum;
  bool operator==(const Stop&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Stop& s) {
  return out << "line " << s.line << " Sum " << s.sum;
}

// The lines `next` stops at, in the order the program runs them, with Sum
// as it is when each line starts.
std::vector<Stop> ExpectedLoopStops() {
  std::vector<Stop> stops{{7, 0}, {8, 0}};
  int sum = 0;
  for (int i = 1; i <= 3; ++i) {
    stops.push_back({9, sum});
    sum += i * i;
    stops.push_back({10, sum});
    stops.push_back({8, sum});  // the test of the next pass (the last one fails)
  }
  for (;;) {
    stops.push_back({11, sum});
    if (sum >= 20) break;
    stops.push_back({12, sum});
    sum += 1;
    stops.push_back({13, sum});
  }
  stops.push_back({14, sum});
  stops.push_back({15, sum});
  return stops;
}

TEST(Debugger, NextGoesThroughLoopsInTheOrderTheProgramRunsThem) {
  Debugged d(Modules{{"loops.zub", kLoops}});
  d.start();
  ASSERT_EQ(d.debugger->stop().kind, DebugStop::Kind::Started);
  std::vector<Stop> seen;
  while (d.debugger->paused() && seen.size() < 100) {
    seen.push_back({d.line(), std::stoi(d.value("Sum"))});
    if (d.line() == 9) {
      EXPECT_EQ(d.value("i"), std::to_string(1 + (seen.size() - 3) / 3)) << seen.size();
    }
    ASSERT_TRUE(d.go(Debugger::Command::Next));
  }
  EXPECT_EQ(seen, ExpectedLoopStops());
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Returned);
  EXPECT_EQ(d.value("Sum"), "40");  // after the end the Publics still read
}

TEST(Debugger, StepGoesIntoFunctionsOfConditionsAndInitialValues) {
  Debugged d(Modules{{"loops.zub", kLoops}});
  d.start();
  d.breakAt("loops.zub:14");
  ASSERT_TRUE(d.go(Debugger::Command::Continue));
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Breakpoint);
  EXPECT_EQ(d.line(), 14);
  ASSERT_TRUE(d.go(Debugger::Command::Step));
  EXPECT_EQ(d.routine(), "Sq");
  EXPECT_EQ(d.line(), 4);
  EXPECT_EQ(d.value("v"), "2");
  const auto frames = d.debugger->backtrace();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(d.debugger->describe(frames[1]), "MAIN (loops.zub:14)");
  ASSERT_TRUE(d.go(Debugger::Command::Step));  // back in the condition's line
  EXPECT_EQ(d.routine(), "MAIN");
  EXPECT_EQ(d.line(), 14);
  ASSERT_TRUE(d.go(Debugger::Command::Step));
  EXPECT_EQ(d.line(), 15);
}

TEST(Debugger, StepGoesIntoTheFunctionOfALocalsInitialValue) {
  Debugged d(Modules{{"main.zub",
               "Function Sq(v as Integer) as Integer\r\n"
               "  Return v * v\r\n"
               "Procedure MAIN\r\n"
               "  Local k as Integer = Sq(3)\r\n"
               "  k = k + 1\r\n"}});
  d.start();
  EXPECT_EQ(d.line(), 4);
  EXPECT_EQ(d.value("k"), "No symbol \"k\" in current context.");  // not declared yet
  ASSERT_TRUE(d.go(Debugger::Command::Step));
  EXPECT_EQ(d.routine(), "Sq");
  EXPECT_EQ(d.value("v"), "3");
  ASSERT_TRUE(d.go(Debugger::Command::Finish));
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Finish);
  EXPECT_EQ(d.routine(), "MAIN");
  EXPECT_EQ(d.line(), 4);
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.line(), 5);
  EXPECT_EQ(d.value("k"), "9");
}

const char* const kFact =
    "Function Fact(k as Long) as Long\r\n"  // 1
    "  Local r as Long\r\n"                 // 2
    "  If k <= 1 Then\r\n"                  // 3
    "    Return 1\r\n"                      // 4
    "  EndIf\r\n"                           // 5
    "  r = Fact(k - 1)\r\n"                 // 6
    "  Return r * k\r\n";                   // 7

const char* const kFactMain =
    "Public Result as Long\r\n"     // 1
    "Procedure MAIN\r\n"            // 2
    "  Result = Fact(4)\r\n"        // 3
    "  Result = Result + 1\r\n";    // 4

TEST(Debugger, RecursionHasAFrameForEachCall) {
  Debugged d(Modules{{"main.zub", kFactMain}, {"fact.zub", kFact}});
  d.breakAt("fact.zub:4");
  d.start(false);
  ASSERT_EQ(d.debugger->stop().kind, DebugStop::Kind::Breakpoint);
  const auto frames = d.debugger->backtrace();
  ASSERT_EQ(frames.size(), 5u);
  const char* const places[] = {"Fact (fact.zub:4)", "Fact (fact.zub:6)", "Fact (fact.zub:6)",
                                "Fact (fact.zub:6)", "MAIN (main.zub:3)"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d.debugger->describe(frames[i]), places[i]);
    ASSERT_TRUE(d.debugger->selectFrame(i));
    if (i < 4) {
      EXPECT_EQ(d.value("k"), std::to_string(i + 1)) << i;
    }
  }
  EXPECT_FALSE(d.debugger->selectFrame(5));
  ASSERT_TRUE(d.debugger->selectFrame(0));
  // Out of the deepest call: back in the frame of k = 2, in its line 6.
  ASSERT_TRUE(d.go(Debugger::Command::Finish));
  EXPECT_EQ(d.debugger->backtrace().size(), 4u);
  EXPECT_EQ(d.line(), 6);
  EXPECT_EQ(d.value("k"), "2");
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.line(), 7);
  EXPECT_EQ(d.value("r"), "1");
}

TEST(Debugger, NextOverARecursiveCallStopsInTheSameFrame) {
  Debugged d(Modules{{"main.zub", kFactMain}, {"fact.zub", kFact}});
  const int first = d.breakAt("fact.zub:6");
  d.start(false);
  EXPECT_EQ(d.value("k"), "4");
  d.debugger->deleteBreakpoint(first);
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.line(), 7);
  EXPECT_EQ(d.value("k"), "4");
  EXPECT_EQ(d.value("r"), "6");  // 3!
  EXPECT_EQ(d.debugger->backtrace().size(), 2u);
  ASSERT_TRUE(d.go(Debugger::Command::Next));  // Return: back in MAIN's line
  EXPECT_EQ(d.routine(), "MAIN");
  EXPECT_EQ(d.line(), 3);
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.line(), 4);
  EXPECT_EQ(d.value("Result"), "24");
  // A breakpoint in a deeper call stops a next over it.
  Debugged e(Modules{{"main.zub", kFactMain}, {"fact.zub", kFact}});
  e.breakAt("fact.zub:6");
  e.start(false);
  ASSERT_TRUE(e.go(Debugger::Command::Next));
  EXPECT_EQ(e.debugger->stop().kind, DebugStop::Kind::Breakpoint);
  EXPECT_EQ(e.value("k"), "3");
}

TEST(Debugger, QuitEndsTheRunWhileStepping) {
  Debugged d(Modules{{"main.zub",
               "Procedure Stop\r\n"
               "  Quit\r\n"
               "Procedure MAIN\r\n"
               "  Local n as Integer\r\n"
               "  Stop\r\n"
               "  n = 1\r\n"}});
  d.start();
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.line(), 5);
  ASSERT_TRUE(d.go(Debugger::Command::Step));
  EXPECT_EQ(d.routine(), "Stop");
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Returned);
  std::string error;
  EXPECT_FALSE(d.debugger->command(Debugger::Command::Next, error));
  EXPECT_EQ(error, "The program is not being run.");
}

TEST(Debugger, BreakpointsMoveToALineWithCode) {
  Debugged d(Modules{{"loops.zub", kLoops}});
  struct Case {
    const char* where;
    long line;  // 0: refused
  } cases[] = {{"loops.zub:2", 4},  {"loops.zub:3", 4},  {"Sq", 4},          {"sq", 4},  {"MAIN", 7},
               {"loops.zub:6", 7},  {"loops.zub:16", 0}, {"loops.zub:999", 0}, {"9", 9}, {"nothing.zub:3", 0},
               {"Nothing", 0},      {"loops.zub:0", 0}};
  for (const Case& c : cases) {
    std::string error;
    const int number = d.debugger->addBreakpoint(c.where, error);
    EXPECT_EQ(number != 0, c.line != 0) << c.where << ": " << error;
    if (number != 0) {
      EXPECT_EQ(d.debugger->breakpoints().back().line, c.line) << c.where;
    }
  }
}

TEST(Debugger, ContinueStopsAtEachPassOfALoopAndDisabledOnesDoNot) {
  Debugged d(Modules{{"loops.zub", kLoops}});
  const int atFor = d.breakAt("loops.zub:8");
  const int atSum = d.breakAt("loops.zub:12");
  d.start(false);
  std::vector<long> lines;
  while (d.debugger->paused() && lines.size() < 50) {
    EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Breakpoint);
    lines.push_back(d.line());
    if (lines.size() == 6) d.debugger->enableBreakpoint(atSum, false);
    ASSERT_TRUE(d.go(Debugger::Command::Continue));
  }
  // The For line at its start and at the test of every pass (four), then
  // the Do body twice until the breakpoint there is disabled.
  EXPECT_EQ(lines, (std::vector<long>{8, 8, 8, 8, 12, 12}));
  EXPECT_EQ(d.debugger->breakpoints()[0].number, atFor);
  EXPECT_EQ(d.debugger->breakpoints()[0].hits, 4);
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Returned);
}

TEST(Debugger, UntilRunsToALineOfThisFrame) {
  Debugged d(Modules{{"loops.zub", kLoops}});
  d.start();
  ASSERT_TRUE(d.go(Debugger::Command::Until, 11));
  EXPECT_EQ(d.debugger->stop().kind, DebugStop::Kind::Until);
  EXPECT_EQ(d.line(), 11);
  EXPECT_EQ(d.value("Sum"), "14");
}

const char* const kValues =
    "Type Point\r\n"
    "  x as Integer\r\n"
    "  y as Integer\r\n"
    "EndType\r\n"
    "Type Named\r\n"
    "  label as String\r\n"
    "  at as Point\r\n"
    "EndType\r\n"
    "Public Title as String\r\n"
    "Public Big as Long\r\n"
    "Public Spot as Named\r\n"
    "Procedure Greet(s as String, n as Integer)\r\n"
    "  Title = s\r\n"          // 13
    "Procedure MAIN\r\n"
    "  Local p as Point\r\n"
    "  Local q as Long\r\n"
    "  p.x = 1\r\n"
    "  p.y = -2\r\n"
    "  q = 100000\r\n"
    "  Big = -70000\r\n"
    "  Spot.label = \"ab\"\r\n"
    "  Spot.at.x = 7\r\n"
    "  Greet \"hi\", 3\r\n"    // 23
    "  q = q + 1\r\n"          // 24
    "  Big = q\r\n";           // 25

TEST(Debugger, ValuesAreReadAsTheProgramStoresThem) {
  Debugged d(Modules{{"values.zub", kValues}});
  d.breakAt("values.zub:13");
  d.start(false);
  EXPECT_EQ(d.value("s"), "\"hi\"");
  EXPECT_EQ(d.value("n"), "3");
  ASSERT_TRUE(d.debugger->selectFrame(1));
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"p", "{x = 1, y = -2}"},
      {"p.y", "-2"},
      {"P.X", "1"},
      {"q", "100000"},
      {"Big", "-70000"},
      {"Spot", "{label = \"ab\", at = {x = 7, y = 0}}"},
      {"Spot.at", "{x = 7, y = 0}"},
      {"Title", "\"\""},
      {"s", "No symbol \"s\" in current context."},
  };
  for (const Case& c : cases) EXPECT_EQ(d.value(c.name), c.text) << c.name;
  const auto locals = d.debugger->locals(1);
  ASSERT_EQ(locals.size(), 2u);
  EXPECT_EQ(locals[0].members.size(), 2u);
  EXPECT_EQ(d.debugger->globals().size(), 3u);  // Title, Big, Spot: members inside Spot
}

TEST(Debugger, AStringWithoutItsEndIsShownCutAtItsStorage) {
  Debugged d(Modules{{"values.zub", kValues}});
  d.breakAt("values.zub:24");
  d.start(false);
  EXPECT_EQ(d.value("Title"), "\"hi\"");
  const auto& publics = d.debugger->map().publics;
  const auto title = std::find_if(publics.begin(), publics.end(), [](auto& v) { return v.name == "Title"; });
  ASSERT_NE(title, publics.end());
  const std::string fifty(50, 'x');
  ASSERT_TRUE(d.machine->writeBytes(d.machine->programBase() + std::uint32_t(title->offset),
                                    reinterpret_cast<const std::uint8_t*>(fifty.data()), 50));
  EXPECT_EQ(d.value("Title"), "\"" + fifty + "\"... (cut: no end in its 50 bytes)");
  EXPECT_EQ(QuoteString(std::string("a\nb\x01\xA9", 5), false), "\"a\\nb\\x01\\xA9\"");
}

TEST(Debugger, ValuesCanBeChangedWhilePaused) {
  Debugged d(Modules{{"values.zub", kValues}});
  d.breakAt("values.zub:24");
  d.start(false);
  const std::string tooLong(50, 'y');
  struct Case {
    const char* name;
    const char* text;
    const char* shown;  // nullptr: refused
  } cases[] = {
      {"q", "-5", "-5"},          {"p.x", "32767", "32767"}, {"p.x", "40000", "-25536"},
      {"p.x", "70000", nullptr},  {"Big", "12", "12"},       {"Title", "\"new\"", "\"new\""},
      {"Title", "plain", "\"plain\""}, {"Title", tooLong.c_str(), nullptr},
      {"p", "1", nullptr},        {"q", "x", nullptr},       {"nothing", "1", nullptr},
  };
  for (const Case& c : cases) {
    const std::string before = d.value(c.name);
    std::string error;
    EXPECT_EQ(d.debugger->setValue(c.name, c.text, error), c.shown != nullptr) << c.name << " " << error;
    EXPECT_EQ(d.value(c.name), c.shown ? std::string(c.shown) : before) << c.name;
  }
  ASSERT_TRUE(d.go(Debugger::Command::Next));
  EXPECT_EQ(d.value("q"), "-4");  // the program goes on with the value set
}

TEST(Debugger, AFaultShowsItsCallStack) {
  const Modules modules = {{"m1.zub",
                            "Procedure MAIN\r\n"
                            "  Local z as Integer\r\n"
                            "  z = 0\r\n"
                            "  Outer z\r\n"},
                           {"m2.zub",
                            "Procedure Outer(d as Integer)\r\n"
                            "  Ratio d\r\n"
                            "Procedure Ratio(d as Integer)\r\n"
                            "  Local a as Integer\r\n"
                            "  a = 6\r\n"
                            "  a = a / d\r\n"}};
  Debugged d(modules);
  RunResult result = d.machine->run();
  ASSERT_FALSE(result.returned);
  EXPECT_EQ(FaultCallStack(*d.machine),
            (std::vector<std::string>{"m2.zub:6: divide by zero in Ratio", "  called from m2.zub:2 in Outer",
                                      "  called from m1.zub:4 in MAIN"}));
  // In a debug run the variables of every frame read after the fault.
  Debugged e(modules);
  e.start(false);
  EXPECT_EQ(e.debugger->stop().kind, DebugStop::Kind::Faulted);
  EXPECT_EQ(e.value("a"), "6");
  EXPECT_EQ(e.debugger->backtrace().size(), 3u);
}

// The session of zubsim --debug: every answer, worked out from the program.
TEST(DebugSession, ScriptedSessionInGdbsWords) {
  const std::string folder = fs::path(TempPath("calc.zub")).parent_path().string();
  std::ofstream(TempPath("calc.zub"), std::ios::binary) << "Function Ratio(a as Integer, b as Integer) as Integer\n"
                                                           "  Local r as Integer\n"
                                                           "  r = a / b\n"
                                                           "  Return r\n"
                                                           "\n"
                                                           "Procedure MAIN\n"
                                                           "  Local i as Integer\n"
                                                           "  For i = 1 To 2\n"
                                                           "    i = i + Ratio(6, i) - Ratio(6, i)\n"
                                                           "  Next\n";
  MemoryLog log;
  ProjectSettings settings;
  settings.name = "calc";
  settings.ti92p = false;
  settings.outputDir = folder;
  std::ifstream file(TempPath("calc.zub"), std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  TextModules source({{"calc.zub", text.str()}});
  Compiler compiler(log);
  ASSERT_TRUE(compiler.Compile(source, settings)) << log.text();
  std::ofstream(TempPath("calc.map"), std::ios::binary) << WriteSourceMap(compiler.sourceMap());
  std::ofstream(TempPath("script.txt")) << "break Ratio\n"
                                          "info breakpoints\n"
                                          "run\n"
                                          "backtrace\n"
                                          "info locals\n"
                                          "next\n"
                                          "next\n"
                                          "print r\n"
                                          "print nothing\n"
                                          "jump 3\n"
                                          "finish\n"
                                          "delete 1\n"
                                          "delete 7\n"
                                          "next\n"
                                          "print i\n"
                                          "continue\n"
                                          "next\n";
  const ChildRun run = RunZubsim({TempPath("calc.89z"), "--debug"}, 0, TempPath("script.txt"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "Breakpoint 1 at calc.zub:2\n"
            "Num\tEnb\tWhere\tHits\n"
            "1\ty\tcalc.zub:2\t0\n"
            "Breakpoint 1, Ratio (calc.zub:2)\n"
            "2\t  Local r as Integer\n"
            "#0  Ratio (calc.zub:2)\n"
            "#1  MAIN (calc.zub:9)\n"
            "a = 6\n"
            "b = 1\n"
            "3\t  r = a / b\n"
            "4\t  Return r\n"
            "r = 6\n"
            "No symbol \"nothing\" in current context.\n"
            "Undefined command: \"jump\".  Try \"help\".\n"
            "Run till exit from Ratio (calc.zub:4)\n"
            "MAIN (calc.zub:9)\n"
            "9\t    i = i + Ratio(6, i) - Ratio(6, i)\n"
            "No breakpoint number 7.\n"
            "10\t  Next\n"
            "i = 1\n"
            "End: program returned\n"
            "The program is not being run.\n");
}

}  // namespace
}  // namespace zub::sim::test
