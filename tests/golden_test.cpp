// Programs that run: every tests/golden/NAME.zub (or tests/golden/NAME/
// holding several modules, compiled in name order) is compiled with zubc and
// run in zubsim; its transcript must equal tests/golden/NAME.expected.
// tests/golden/NAME.args holds extra zubsim arguments (--keys, --hold, ...).
// The samples run the same way, with their transcripts in
// tests/golden/samples/.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct Program {
  std::string name;
  std::vector<fs::path> modules;
  fs::path expected;
  fs::path args;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Programs of one folder: NAME.zub files and NAME/ folders of modules, each
// with its NAME.expected in `expectedDir`.
void Collect(const fs::path& dir, const fs::path& expectedDir, const std::string& prefix,
             std::vector<Program>& out) {
  if (!fs::is_directory(dir)) return;
  for (const auto& entry : fs::directory_iterator(dir)) {
    const fs::path path = entry.path();
    const std::string stem = path.stem().string();
    Program p{prefix + stem, {}, expectedDir / (stem + ".expected"), expectedDir / (stem + ".args")};
    if (entry.is_directory()) {
      for (const auto& m : fs::directory_iterator(path))
        if (m.path().extension() == ".zub") p.modules.push_back(m.path());
      std::sort(p.modules.begin(), p.modules.end());
    } else if (path.extension() == ".zub") {
      p.modules.push_back(path);
    }
    if (!p.modules.empty() && fs::exists(p.expected)) out.push_back(p);
  }
}

std::vector<Program> AllPrograms() {
  const fs::path source = ZUB_SOURCE_DIR;
  std::vector<Program> programs;
  Collect(source / "tests" / "golden", source / "tests" / "golden", "", programs);
  Collect(source / "samples", source / "tests" / "golden" / "samples", "sample_", programs);
  std::sort(programs.begin(), programs.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return programs;
}

int RunCommand(const std::string& command, const fs::path& out, const fs::path& err) {
  const int raw = std::system((command + " >" + out.string() + " 2>" + err.string()).c_str());
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class Golden : public ::testing::TestWithParam<Program> {};

TEST_P(Golden, RunsAndPrintsItsTranscript) {
  const Program& p = GetParam();
  const fs::path dir = fs::temp_directory_path() / ("zub_golden_" + std::to_string(getpid()) + "_" + p.name);
  fs::remove_all(dir);
  fs::create_directories(dir);

  std::string compile = std::string(ZUB_BINARY_DIR) + "/zubc -q --name prog -o " + dir.string();
  for (const auto& m : p.modules) compile += " " + m.string();
  const int compiled = RunCommand(compile, dir / "zubc.out", dir / "zubc.err");
  ASSERT_EQ(compiled, 0) << Slurp(dir / "zubc.out") << Slurp(dir / "zubc.err");

  std::string args = fs::exists(p.args) ? Trim(Slurp(p.args)) : "";
  std::replace(args.begin(), args.end(), '\n', ' ');
  const std::string run = std::string(ZUB_BINARY_DIR) + "/zubsim " + (dir / "prog.89z").string() + " " + args;
  RunCommand(run, dir / "sim.out", dir / "sim.err");
  EXPECT_EQ(Trim(Slurp(dir / "sim.out")), Trim(Slurp(p.expected))) << Slurp(dir / "sim.err");
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Programs, Golden, ::testing::ValuesIn(AllPrograms()),
                         [](const auto& info) { return info.param.name; });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Golden);

}  // namespace
