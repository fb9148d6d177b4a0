// The language guide, docs/guide.md, checked against the compiler and the
// simulator. Its fenced blocks follow these conventions:
//
//   ```zub              a complete program: it compiles without an error
//   ```zub module       the next module of the program of the block before
//   ```zub fails        a program shown for its error: it does not compile
//   ```zub pending      a program using statements not built yet: skipped
//   ```zubc             "$ zubc [options] FILE.zub..." then lines that the
//                       compilation of the program above reports, in order
//                       (other lines may come between them); with --map,
//                       the source map is written beside the executables
//   ```zubsim           "$ zubsim FILE.89z|FILE.9xz [options]" then exactly
//                       what zubsim prints running the program above; in a
//                       session of --debug, a line "(zubsim) COMMAND" is a
//                       command typed (zubsim shows that prompt only in a
//                       terminal): the commands are its input
//
// Blocks of any other kind (```sh, syntax forms) are not checked.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler/source_map.h"
#include "library/builtins.h"
#include "statements/key_table.h"
#include "translator/compiler.h"
#include "translator/compiler_state.h"
#include "translator/name_rules.h"

namespace fs = std::filesystem;

namespace zub {
namespace {

const fs::path kGuide = fs::path(ZUB_SOURCE_DIR) / "docs" / "guide.md";

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// "$ TOOL ARG..." as the words after the "$"; the tool may be given with
// its folder (build/zubsim).
std::vector<std::string> Command(const std::vector<std::string>& block, std::string_view tool) {
  if (block.empty()) return {};
  std::vector<std::string> words = Words(block.front());
  if (words.size() < 2 || words[0] != "$" || !EndsWith(words[1], tool)) return {};
  return {words.begin() + 2, words.end()};
}

struct SimRun {
  std::vector<std::string> arguments;  // the executable first
  std::vector<std::string> expected;
  std::vector<std::string> input;  // the commands of a --debug session
};

struct GuideProgram {
  std::string name;
  int line = 0;
  std::vector<std::string> modules;
  bool pending = false;
  bool fails = false;
  std::vector<std::string> compileArguments;
  std::vector<std::string> messages;
  std::vector<SimRun> runs;
  std::string problem;  // how the guide breaks the conventions, if it does
};

// Failure messages name the program by where it is in the guide.
void PrintTo(const GuideProgram& p, std::ostream* out) {
  *out << "docs/guide.md:" << p.line;
}

// The heading's words joined by "_", for test names.
std::string Slug(std::string_view heading) {
  std::string slug;
  for (char c : heading) {
    if (std::isalnum(static_cast<unsigned char>(c)))
      slug += c;
    else if (!slug.empty() && slug.back() != '_')
      slug += '_';
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return slug.empty() ? "Guide" : slug;
}

std::vector<GuideProgram> ReadGuide() {
  std::vector<GuideProgram> programs;
  const std::vector<std::string> lines = Lines(Slurp(kGuide));
  std::string heading;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].starts_with("#")) heading = lines[i].substr(lines[i].find_first_not_of("# "));
    if (!lines[i].starts_with("```")) continue;
    const int opening = static_cast<int>(i) + 1;
    const std::vector<std::string> info = Words(lines[i].substr(3));
    std::vector<std::string> block;
    for (++i; i < lines.size() && lines[i] != "```"; ++i) block.push_back(lines[i]);
    if (info.empty()) continue;

    const bool module = std::find(info.begin(), info.end(), "module") != info.end();
    if (info[0] == "zub" && !module) {
      GuideProgram p;
      p.name = Slug(heading) + "_line" + std::to_string(opening);
      p.line = opening;
      programs.push_back(p);
    }
    if (info[0] != "zub" && info[0] != "zubc" && info[0] != "zubsim") continue;
    if (programs.empty()) {
      GuideProgram orphan;
      orphan.name = Slug(heading) + "_line" + std::to_string(opening);
      orphan.line = opening;
      orphan.problem = "a ```" + info[0] + " block that follows no program";
      programs.push_back(orphan);
      continue;
    }
    GuideProgram& p = programs.back();
    std::string text;
    for (const auto& l : block) text += l + "\n";
    if (info[0] == "zub") {
      p.modules.push_back(text);
      for (const auto& word : info) {
        if (word == "pending") p.pending = true;
        if (word == "fails") p.fails = true;
      }
    } else if (info[0] == "zubc") {
      p.compileArguments = Command(block, "zubc");
      if (p.compileArguments.empty())
        p.problem = "line " + std::to_string(opening) + ": a ```zubc block starts with \"$ zubc ARGS\"";
      p.messages.assign(block.begin() + std::min<std::size_t>(1, block.size()), block.end());
    } else {
      SimRun run{Command(block, "zubsim"), {}, {}};
      if (run.arguments.empty() ||
          !(EndsWith(run.arguments[0], ".89z") || EndsWith(run.arguments[0], ".9xz")))
        p.problem =
            "line " + std::to_string(opening) + ": a ```zubsim block starts with \"$ zubsim FILE.89z ...\"";
      constexpr std::string_view kPrompt = "(zubsim) ";
      for (std::size_t i = 1; i < block.size(); ++i) {
        if (block[i].rfind(kPrompt, 0) == 0)
          run.input.push_back(block[i].substr(kPrompt.size()));
        else
          run.expected.push_back(block[i]);
      }
      p.runs.push_back(run);
    }
  }
  return programs;
}

// The module file names: those of the zubc command when the guide shows
// one, else guide1.zub, guide2.zub, ...
std::vector<std::string> ModuleNames(const GuideProgram& p) {
  std::vector<std::string> names;
  for (const auto& a : p.compileArguments)
    if (EndsWith(a, ".zub")) names.push_back(a);
  if (names.empty())
    for (std::size_t i = 0; i < p.modules.size(); ++i)
      names.push_back("guide" + std::to_string(i + 1) + ".zub");
  return names;
}

bool Has(const std::vector<std::string>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Arguments go through the shell: only the characters options need.
bool ShellSafe(const std::string& word) {
  return std::all_of(word.begin(), word.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) ||
           std::string_view("_@,.=-").find(c) != std::string_view::npos;
  });
}

class GuideProgramTest : public ::testing::TestWithParam<GuideProgram> {};

TEST_P(GuideProgramTest, CompilesAndRunsAsShown) {
  const GuideProgram& p = GetParam();
  SCOPED_TRACE("docs/guide.md:" + std::to_string(p.line));
  ASSERT_TRUE(p.problem.empty()) << p.problem;
  if (p.pending) GTEST_SKIP() << "uses statements that are not built yet";

  const std::vector<std::string> names = ModuleNames(p);
  ASSERT_EQ(names.size(), p.modules.size()) << "the zubc command names another number of modules";
  TextModules source;
  for (std::size_t i = 0; i < names.size(); ++i) source.add(names[i], p.modules[i]);

  const fs::path dir = fs::temp_directory_path() / ("zub_guide_" + std::to_string(getpid()) + "_" + p.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  ProjectSettings settings;
  settings.name = "guide";
  settings.outputDir = dir.string();
  settings.ti89 = !Has(p.compileArguments, "--no-ti89");
  settings.ti92p = !Has(p.compileArguments, "--no-ti92p");
  MemoryLog log;
  Compiler compiler(log);
  const bool written = compiler.Compile(source, settings);
  // zubc --map: the map beside the executables, where zubsim finds it;
  // the modules too, whose lines a debugging session shows.
  if (written && Has(p.compileArguments, "--map")) {
    std::ofstream(dir / "guide.map", std::ios::binary) << WriteSourceMap(compiler.sourceMap());
    for (std::size_t i = 0; i < names.size(); ++i)
      std::ofstream(dir / names[i], std::ios::binary) << p.modules[i];
  }
  const std::vector<std::string> reported = Lines(log.text());

  if (p.fails) {
    EXPECT_FALSE(written) << "a program marked as failing compiled";
  } else {
    EXPECT_TRUE(written) << log.text();
    for (const auto& m : log.messages) EXPECT_NE(m.severity, Severity::Error) << FormatMessage(m);
  }
  // The shown messages, in order, among all that were reported.
  auto at = reported.begin();
  for (const auto& expected : p.messages) {
    at = std::find(at, reported.end(), expected);
    if (at == reported.end()) {
      ADD_FAILURE() << "not reported (in this order): " << expected << "\nreported:\n" << log.text();
      break;
    }
    ++at;
  }

  for (const SimRun& run : p.runs) {
    if (!written) break;
    const std::string file = EndsWith(run.arguments[0], ".9xz") ? "guide.9xz" : "guide.89z";
    std::string command = std::string(ZUB_BINARY_DIR) + "/zubsim " + (dir / file).string();
    for (std::size_t i = 1; i < run.arguments.size(); ++i) {
      ASSERT_TRUE(ShellSafe(run.arguments[i])) << run.arguments[i];
      command += " " + run.arguments[i];
    }
    std::ofstream(dir / "run.in", std::ios::binary) << [&] {
      std::string text;
      for (const std::string& line : run.input) text += line + "\n";
      return text;
    }();
    const int raw = std::system((command + " <" + (dir / "run.in").string() + " >" +
                                 (dir / "run.out").string() + " 2>" + (dir / "run.err").string())
                                    .c_str());
    ASSERT_TRUE(WIFEXITED(raw)) << command;
    EXPECT_EQ(Lines(Slurp(dir / "run.out")), run.expected) << command << "\n" << Slurp(dir / "run.err");
  }
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideProgramTest, ::testing::ValuesIn(ReadGuide()),
                         [](const auto& info) { return info.param.name; });

// The reference parts that the compiler's own tables define.
TEST(Guide, DescribesEveryBuiltinAndKey) {
  const std::string guide = Slurp(kGuide);
  MemoryLog log;
  CompilerState state(log, {});
  DeclareBuiltins(state);
  int builtins = 0;
  for (const auto* table : {&state.tables.procedures, &state.tables.functions})
    for (const RoutineRecord& r : *table) {
      if (!r.builtin) continue;
      ++builtins;
      const std::string name = r.name.substr(0, r.name.size() - 1);
      EXPECT_NE(guide.find("| `" + name + "` |"), std::string::npos) << "no row for the built-in " << name;
    }
  EXPECT_EQ(builtins, 27);
  for (const KeyPosition& key : KeyTable()) {
    const std::string row = "`" + std::string(key.name) + "` | " + std::to_string(key.row) + " | " +
                            std::to_string(key.bit) + " |";
    EXPECT_NE(guide.find(row), std::string::npos) << "no row " << row;
  }
}

// The names refused as registers are the ones the guide lists.
TEST(Guide, ListsEveryRegisterNameTheCompilerRefuses) {
  const std::string guide = Slurp(kGuide);
  const std::string start = "- the name of a processor register:";
  const auto from = guide.find(start);
  ASSERT_NE(from, std::string::npos);
  const std::string bullet = guide.substr(from, guide.find("\n- ", from + 1) - from);
  const std::string ranges[] = {"`d0` to `d7`", "`a0` to `a7`"};
  for (const std::string& range : ranges) EXPECT_NE(bullet.find(range), std::string::npos) << range;
  std::vector<std::string> names;
  for (char bank : {'d', 'a'})
    for (char n = '0'; n <= '7'; ++n) names.push_back({bank, n});
  for (const char* name : {"sp", "pc", "sr", "ccr", "usp"}) {
    names.push_back(name);
    EXPECT_NE(bullet.find("`" + std::string(name) + "`"), std::string::npos) << name << " is not listed";
  }
  for (const std::string& name : names) {
    const auto reason = MachineNameReason(name);
    ASSERT_TRUE(reason.has_value()) << name;
    EXPECT_NE(reason->find("register"), std::string::npos) << name << ": " << *reason;
  }
}

// The desktop environment's quick-start page opens on the first section.
TEST(Guide, OpensWithFirstSteps) {
  for (const auto& line : Lines(Slurp(kGuide)))
    if (line.starts_with("## ")) {
      EXPECT_EQ(line, "## First steps");
      return;
    }
  ADD_FAILURE() << "docs/guide.md has no section";
}

}  // namespace
}  // namespace zub
