// Faults named at their source line: programs compiled with their source map
// and run by zubsim, whose last line must name the module and line where
// the program went wrong; and --trace-lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "assembler/source_map.h"
#include "sim/tests/sim_test_util.h"
#include "translator/compiler.h"

namespace zub::sim::test {
namespace {

namespace fs = std::filesystem;

using Modules = std::vector<TextModules::Module>;

// Compiles the modules into prog.89z in the test's folder; the source map
// goes to `mapPath`, by default prog.map beside the program. Returns the
// program's path.
std::string CompileWithMap(const Modules& modules, std::string mapPath = "") {
  MemoryLog log;
  TextModules source(modules);
  ProjectSettings settings;
  settings.name = "prog";
  settings.ti92p = false;
  settings.outputDir = fs::path(TempPath("prog.89z")).parent_path().string();
  Compiler compiler(log);
  EXPECT_TRUE(compiler.Compile(source, settings)) << log.text();
  if (mapPath.empty()) mapPath = TempPath("prog.map");
  std::ofstream(mapPath, std::ios::binary) << WriteSourceMap(compiler.sourceMap());
  return TempPath("prog.89z");
}

// The number of the line of `text` that holds `marker`.
int LineOf(const std::string& text, const std::string& marker) {
  const auto at = text.find(marker);
  EXPECT_NE(at, std::string::npos) << marker;
  return 1 + int(std::count(text.begin(), text.begin() + long(at), '\n'));
}

struct FaultCase {
  const char* what;
  Modules modules;
  std::string fault;  // how the last line starts: "Error: divide by zero"
  int module;         // the module whose line holding "' <-" must be named
  bool called;        // the fault lies in a routine called from that line
};

TEST(SourceLines, FaultsNameTheirModuleAndLine) {
  const FaultCase cases[] = {
      {"Integer division in an expression",
       {{"main.zub",
         "Procedure MAIN:\r\n"
         "  Local a as Integer\r\n"
         "  Local b as Integer\r\n"
         "  a = 7\r\n"
         "  Locate 1, 1, \"before\", 1\r\n"
         "  a = 3 + a / b ' <-\r\n"
         "  Locate 1, 1, \"after\", 1\r\n"}},
       "Error: divide by zero",
       0,
       false},
      {"division in a function called from a condition",
       {{"main.zub",
         "Function Ratio(x as Integer) as Integer\r\n"
         "  Local r as Integer\r\n"
         "  r = 100 / x ' <-\r\n"
         "  Return r\r\n"
         "Procedure MAIN:\r\n"
         "  If Ratio(0) > 1 Then\r\n"
         "    Locate 1, 1, \"big\", 1\r\n"
         "  EndIf\r\n"}},
       "Error: divide by zero",
       0,
       false},
      {"division in a loop body of a second module, at its third pass",
       {{"main.zub",
         "Procedure MAIN:\r\n"
         "  Locate 1, 1, \"start\", 1\r\n"
         "  Work 3\r\n"
         "  Locate 1, 1, \"done\", 1\r\n"},
        {"work.zub",
         "' the work, in a module of its own\r\n"
         "Procedure Work(k as Integer)\r\n"
         "  Local i as Integer\r\n"
         "  Local q as Integer\r\n"
         "  For i = 1 To 5\r\n"
         "    Locate 1, i, \"pass\", 1\r\n"
         "    q = 12 / (k - i) ' <-\r\n"
         "  Next\r\n"}},
       "Error: divide by zero",
       1,
       false},
      {"Long division: the runtime routine names the line that called it",
       {{"main.zub",
         "Procedure MAIN:\r\n"
         "  Local n as Long\r\n"
         "  Local z as Long\r\n"
         "  n = 100000\r\n"
         "  z = 0\r\n"
         "  n = n / z ' <-\r\n"
         "  Locate 1, 1, \"after\", 1\r\n"}},
       "Error: divide by zero",
       0,
       true},
      {"an OS call: waiting for a key that is never given",
       {{"main.zub",
         "Procedure MAIN:\r\n"
         "  Locate 1, 1, \"Press a key\", 1\r\n"
         "  WaitKey ' <-\r\n"
         "  Locate 1, 1, \"thanks\", 1\r\n"}},
       "Error: the program waited for a key and no more keys were given (--keys)",
       0,
       false},
      {"bad memory use: endless recursion runs the stack into the system area",
       {{"main.zub",
         "Function Deep(n as Integer) as Integer\r\n"
         "  Return Deep(n + 1) ' <-\r\n"
         "Procedure MAIN:\r\n"
         "  Local x as Integer\r\n"
         "  x = Deep(1)\r\n"}},
       "Error: stack overflow: the stack grew down into the system area",
       0,
       false},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string program = CompileWithMap(c.modules);
    const auto run = RunZubsim({program});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    const TextModules::Module& module = c.modules[std::size_t(c.module)];
    const std::string place =
        " at " + module.name + ":" + std::to_string(LineOf(module.text, "' <-")) + " (pc 0x";
    EXPECT_EQ(run.endLine().rfind(c.fault, 0), 0u) << run.out;
    EXPECT_NE(run.endLine().find(place), std::string::npos) << run.out;
    EXPECT_EQ(run.endLine().find(", in a routine called from that line)") != std::string::npos, c.called)
        << run.out;
    EXPECT_EQ(run.err, "");
  }
}

// Machine code with a hand-made map: a word written to an odd address,
// once in a line of the program and once in a routine it calls (bsr.s,
// whose return address is the first instruction of the next line).
TEST(SourceLines, AnAddressErrorNamesItsLineOrTheCall) {
  const char* const inLine =
      "\tnop\n"                 // 0: line 1
      "\tmovea.l #0x5C01,a0\n"  // 2: line 2
      "\tmove.w d0,(a0)\n"      // 8: line 3
      "\trts\n";                // 10: line 4
  const char* const called =
      "\tnop\n"                  // 0: line 1
      "\tmovea.l #0x5C01,a0\n"   // 2: line 2
      "\tbsr.s poke\n"           // 8: line 3
      "\trts\n"                  // 10: line 4
      "poke:\tmove.w d0,(a0)\n"  // 12: no source line
      "\trts\n";
  const std::string fault = "Error: address error: word write to odd address 0x005C01 at ";
  struct Case {
    const char* what;
    const char* source;
    const char* module;  // as the map writes the name
    std::string expected;
  } cases[] = {
      {"in the line", inLine, "odd.zub", fault + "odd.zub:3 (pc 0x"},
      {"in a routine called from the line", called, "odd.zub", fault + "odd.zub:3 (pc 0x"},
      // A name from the map reaches the terminal with its controls escaped.
      {"a module named with a control character", inLine, "odd\\x1B[2J.zub",
       fault + "odd\\x1B[2J.zub:3 (pc 0x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = GnuAssemble(c.source);
    const std::string program = WriteProgram("prog", image);
    char head[64];
    std::snprintf(head, sizeof head, "image %zu %08X\n", image.size(), Crc32(image));
    std::ofstream(TempPath("odd.map"), std::ios::binary)
        << "ZUB source map 1\n"
        << head << "module 1 " << c.module << "\n0000 1 1\n0002 1 2\n0008 1 3\n000A 1 4\n000C -\n";
    const auto run = RunZubsim({program, "--map", TempPath("odd.map")});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.endLine().rfind(c.expected, 0), 0u) << run.out << run.err;
    EXPECT_EQ(run.endLine().find(", in a routine called from that line)") != std::string::npos,
              c.source == called)
        << run.out;
  }
}

const char* const kLoop =
    "Public i as Integer\r\n"
    "Public s as Integer\r\n"
    "Procedure MAIN:\r\n"
    "  For i = 1 To 2\r\n"
    "    s = s + i\r\n"
    "  Next\r\n"
    "  If s = 3 Then\r\n"
    "    Locate 1, 1, \"ok\", 1\r\n"
    "  Else\r\n"
    "    Locate 1, 1, \"bad\", 1\r\n"
    "  EndIf\r\n"
    "  Locate 1, 2, \"end\", 1\r\n";

// Each line as it starts: the For line tests the limit at every pass, the
// Next line steps, the jump past Else belongs to EndIf, the routine's end
// to its header.
TEST(SourceLines, TraceLinesFollowsTheProgram) {
  const std::string program = CompileWithMap({{"loop.zub", kLoop}});
  const auto run = RunZubsim({program, "--trace-lines"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "At loop.zub:3\nAt loop.zub:4\n"
            "At loop.zub:5\nAt loop.zub:6\nAt loop.zub:4\n"
            "At loop.zub:5\nAt loop.zub:6\nAt loop.zub:4\n"
            "At loop.zub:7\nAt loop.zub:8\nDrawStr 1 1 \"ok\"\nAt loop.zub:11\n"
            "At loop.zub:12\nDrawStr 1 2 \"end\"\nAt loop.zub:3\n"
            "End: program returned\n");

  // Without --trace-lines the map changes nothing of a run that works.
  const auto plain = RunZubsim({program});
  EXPECT_EQ(plain.out, "DrawStr 1 1 \"ok\"\nDrawStr 1 2 \"end\"\nEnd: program returned\n");
}

TEST(SourceLines, TraceLinesStopsAtItsLimitAndTheRunGoesOn) {
  const std::string program = CompileWithMap({{"loop.zub", kLoop}});
  const auto run = RunZubsim({program, "--trace-lines", "--max-trace-lines", "3"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_EQ(run.out,
            "At loop.zub:3\nAt loop.zub:4\nAt loop.zub:5\n"
            "Trace stopped after 3 lines (--max-trace-lines raises the limit)\n"
            "DrawStr 1 1 \"ok\"\nDrawStr 1 2 \"end\"\nEnd: program returned\n");
}

TEST(SourceLines, AMapOfAnotherProgramIsNeverUsed) {
  const std::string locals = "Procedure MAIN:\r\n  Local a as Integer\r\n  Local b as Integer\r\n";
  const Modules first{{"main.zub", locals + "  a = 1 / b\r\n"}};
  const std::string program = CompileWithMap(first);
  const std::string map = TempPath("prog.map");
  const std::string kept = TempPath("first.map");
  fs::copy_file(map, kept, fs::copy_options::overwrite_existing);
  // The program again, one line longer: the old map no longer fits it.
  CompileWithMap({{"main.zub", locals + "  a = 2\r\n  a = 1 / b\r\n"}});
  fs::copy_file(kept, map, fs::copy_options::overwrite_existing);

  const auto beside = RunZubsim({program});
  EXPECT_EQ(beside.status, 1);
  EXPECT_EQ(beside.lastLine().rfind("Error: divide by zero at 0x", 0), 0u) << beside.out;
  EXPECT_NE(beside.err.find("zubsim: warning: " + map + ": the map of another program"), std::string::npos)
      << beside.err;

  const auto given = RunZubsim({program, "--map", kept});
  EXPECT_EQ(given.status, 2);
  EXPECT_EQ(given.out, "");
  EXPECT_NE(given.err.find("zubsim: --map " + kept + ": the map of another program"), std::string::npos)
      << given.err;
}

TEST(SourceLines, MapProblemsAreReported) {
  const std::string program = CompileWithMap({{"main.zub", "Procedure MAIN:\r\n  Clear\r\n"}});
  std::ofstream(TempPath("broken.map")) << "ZUB source map 1\nimage 12\n";
  fs::create_directories(TempPath("folder.map"));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{program, "--map", TempPath("missing.map")}, "missing.map: cannot be read"},
      {{program, "--map", TempPath("folder.map")}, "folder.map: is a folder"},
      {{program, "--map", TempPath("broken.map")}, "broken.map: line 2: expected \"image SIZE CRC\""},
      {{program, "--map"}, "--map needs a value"},
  };
  for (const Case& c : cases) {
    const auto run = RunZubsim(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }

  // Tracing needs a map; the program alone has none beside it.
  fs::remove(TempPath("prog.map"));
  const auto trace = RunZubsim({program, "--trace-lines"});
  EXPECT_EQ(trace.status, 2);
  EXPECT_NE(trace.err.find("--trace-lines needs the program's source map"), std::string::npos) << trace.err;
  EXPECT_EQ(RunZubsim({program, "--trace-lines", "--max-trace-lines", "0"}).status, 2);
}

}  // namespace
}  // namespace zub::sim::test
