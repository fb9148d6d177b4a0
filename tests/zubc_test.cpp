// The command-line compiler as a user runs it: exit status, messages, and
// which files it leaves behind.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct ZubcRun {
  int status = -1;
  std::string out;
  std::string err;
};

class Zubc : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zubc_test_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "out");
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return dir / name;
  }

  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  ZubcRun Zub(const std::string& args) {
    const std::string cmd = std::string(ZUB_BINARY_DIR) + "/zubc " + args + " >" + (dir / "stdout").string() +
                            " 2>" + (dir / "stderr").string();
    const int raw = std::system(cmd.c_str());
    ZubcRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "stdout");
    r.err = Slurp(dir / "stderr");
    return r;
  }

  // The files in the output folder, sorted.
  std::vector<std::string> Outputs() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "out")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string Out() { return (dir / "out").string(); }

  fs::path dir;
};

const char* kProgram = "Procedure MAIN:\r\n  Clear\r\n  WaitKey\r\n";

TEST_F(Zubc, WritesBothExecutablesAndTheListing) {
  const auto src = Write("hello.zub", kProgram);
  const ZubcRun r = Zub("-o " + Out() + " -S " + (dir / "hello.asm").string() + " " + src.string());
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"myprojct.89z", "myprojct.9xz"}));
  EXPECT_NE(r.out.find("Compiling...\nCOMPILATION SUCCEED\nLinking..\nLinked\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("myprojct.89z was successfully created at "), std::string::npos);
  EXPECT_NE(Slurp(dir / "hello.asm").find("_main:\r\n"), std::string::npos);
}

TEST_F(Zubc, OptionsChooseNameAndTargets) {
  const auto src = Write("hello.zub", kProgram);
  EXPECT_EQ(Zub("-q --name game2 --no-ti92p -o " + Out() + " " + src.string()).status, 0);
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"game2.89z"}));
  const ZubcRun quiet = Zub("-q --no-ti89 -o " + Out() + " " + src.string());
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "");
}

TEST_F(Zubc, TranslationErrorsPointAtFileAndLine) {
  const auto src = Write("bad.zub", "Procedure MAIN:\r\n\r\n  Procedure Oops(x as Float)\r\n");
  const ZubcRun r = Zub("-o " + Out() + " " + src.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(src.string() + ":3: Unknown type:Float"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Compilation FAILED.."), std::string::npos);
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(Zubc, BadInputGivesAClearMessageAndNoFile) {
  Write("hello.zub", kProgram);
  Write("binary.zub", std::string("Procedure MAIN:\0\x01\x02", 18));
  fs::create_directories(dir / "folder.zub");
  Write("plainfile", "x");
  const std::string hello = (dir / "hello.zub").string();
  struct Case {
    std::string args;
    int status;
    std::string message;
  } cases[] = {
      {"-o " + Out() + " " + (dir / "missing.zub").string(), 2, "no such file"},
      {"-o " + Out() + " " + (dir / "folder.zub").string(), 2, "is a folder"},
      {"-o " + Out() + " " + (dir / "binary.zub").string(), 2, "is not a text file"},
      {"-o " + Out() + " --name 9lives " + hello, 2, "Invalid on-calculator name"},
      {"-o " + Out() + " --name ../evil " + hello, 2, "Invalid on-calculator name"},
      {"-o " + Out() + " --name toolongname " + hello, 2, "Invalid on-calculator name"},
      {"-o " + (dir / "nowhere").string() + " " + hello, 2, "does not exist"},
      {"-o " + (dir / "plainfile").string() + " " + hello, 2, "does not exist"},
      {"--frobnicate " + hello, 2, "unknown option"},
      {"-o " + Out(), 2, "no input file"},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub(c.args);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_TRUE(Outputs().empty()) << c.args;
  }
}

TEST_F(Zubc, UnreadableFileIsAUsageError) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const auto src = Write("secret.zub", kProgram);
  fs::permissions(src, fs::perms::none);
  const ZubcRun r = Zub("-o " + Out() + " " + src.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("cannot be read"), std::string::npos) << r.err;
}

TEST_F(Zubc, AFailedWriteLeavesNoPartialFile) {
  const auto src = Write("hello.zub", kProgram);
  // A folder where the TI-92 Plus file should go: that write must fail.
  fs::create_directories(dir / "out" / "myprojct.9xz");
  const ZubcRun r = Zub("-o " + Out() + " " + src.string());
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Unable to write file at "), std::string::npos) << r.err;
  std::vector<std::string> want{"myprojct.89z", "myprojct.9xz"};
  EXPECT_EQ(Outputs(), want);  // no temporary file left behind
  EXPECT_TRUE(fs::is_directory(dir / "out" / "myprojct.9xz"));
}

}  // namespace
