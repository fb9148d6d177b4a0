// The command-line compiler as a user runs it: exit status, messages, and
// which files it leaves behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler/source_map.h"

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

  // Runs zubc with the arguments; `prefix` goes in front of the command
  // (limits of the process, the shell's traps).
  ZubcRun Zub(const std::string& args, const std::string& prefix = "") {
    const std::string cmd = prefix + " " + std::string(ZUB_BINARY_DIR) + "/zubc " + args + " >" +
                            (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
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
      {"-o " + (dir / "plainfile").string() + " " + hello, 2, "is not a folder"},
      {"-o " + (dir / "plainfile" / "sub").string() + " " + hello, 2, "cannot create the output folder"},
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

// What stands where an executable goes and is no file is found before
// anything is compiled, and left as it is.
TEST_F(Zubc, AnExecutablePathThatIsNoFileIsRefused) {
  const auto src = Write("hello.zub", kProgram);
  fs::create_directories(dir / "out" / "myprojct.9xz");
  const ZubcRun folder = Zub("-o " + Out() + " " + src.string());
  EXPECT_EQ(folder.status, 2) << folder.out << folder.err;
  EXPECT_NE(folder.err.find("the executable " + Out() + "/myprojct.9xz: is a folder, not a file"),
            std::string::npos)
      << folder.err;
  EXPECT_EQ(folder.out.find("Compiling..."), std::string::npos);
  EXPECT_EQ(Outputs(), std::vector<std::string>{"myprojct.9xz"});
  EXPECT_TRUE(fs::is_directory(dir / "out" / "myprojct.9xz"));
  fs::remove(dir / "out" / "myprojct.9xz");
  ASSERT_EQ(mkfifo((dir / "out" / "myprojct.89z").c_str(), 0600), 0);
  const ZubcRun pipe = Zub("-o " + Out() + " " + src.string(), "timeout 20");
  EXPECT_EQ(pipe.status, 2) << pipe.out << pipe.err;
  EXPECT_NE(pipe.err.find("myprojct.89z: is a named pipe, not a file"), std::string::npos) << pipe.err;
  EXPECT_TRUE(fs::is_fifo(dir / "out" / "myprojct.89z"));
}

// Modules, listings and maps that are no files: a pipe would block the
// run for ever, a device would be replaced by a file.
TEST_F(Zubc, InputsAndOutputsThatAreNoFilesAreRefused) {
  const auto src = Write("hello.zub", kProgram);
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {pipe, "zubc: " + pipe + ": is a named pipe, not a module file"},
      {"-S " + pipe + " " + src.string(), "zubc: -S " + pipe + ": is a named pipe, not a file"},
      {"--map " + pipe + " " + src.string(), "zubc: --map " + pipe + ": is a named pipe, not a file"},
      {"-S /dev/null " + src.string(), "zubc: -S /dev/null: is a character device, not a file"},
      {"--map /dev/null " + src.string(), "zubc: --map /dev/null: is a character device, not a file"},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub("-o " + Out() + " " + c.args, "timeout 20");
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << c.args << "\n" << r.err;
    EXPECT_TRUE(Outputs().empty()) << c.args;
  }
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// A listing given as a link to a file is written through the link.
TEST_F(Zubc, AListingThroughALinkReplacesTheFileItLeadsTo) {
  const auto src = Write("hello.zub", kProgram);
  const auto target = Write("real.asm", "old\n");
  fs::create_symlink(target, dir / "link.asm");
  const ZubcRun r = Zub("-q -o " + Out() + " -S " + (dir / "link.asm").string() + " " + src.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir / "link.asm"));
  EXPECT_NE(Slurp(target).find("_main:"), std::string::npos);
}

// No output may be an input of the run or another output.
TEST_F(Zubc, NoOutputNamesAnInput) {
  const auto weird = Write("weird.89z", kProgram);
  const auto hello = Write("hello.zub", kProgram);
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--name weird -o " + dir.string() + " " + weird.string(),
       "the executable " + weird.string() + " would overwrite the module " + weird.string()},
      {"-o " + Out() + " " + hello.string() + " " + (dir / "." / "hello.zub").string(),
       "hello.zub is given twice: a program names each module once"},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find("Compiling..."), std::string::npos);
  }
  EXPECT_EQ(Slurp(weird), kProgram);
}

TEST_F(Zubc, NoTargetIsAnError) {
  const auto src = Write("hello.zub", kProgram);
  const ZubcRun r = Zub("--no-ti89 --no-ti92p -o " + Out() + " " + src.string());
  EXPECT_EQ(r.status, 2) << r.out << r.err;
  EXPECT_NE(r.err.find("No target: choose the TI-89, the TI-92 Plus or both"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("COMPILATION SUCCEED"), std::string::npos) << r.out;
  EXPECT_TRUE(Outputs().empty());
}

// The process may use at most this much memory when the sanitizers, which
// reserve terabytes of address space, are not in the build.
std::string MemoryLimit(const std::string& kilobytes) {
#if defined(__SANITIZE_ADDRESS__)
  (void)kilobytes;
  return "";
#else
  return "ulimit -v " + kilobytes + ";";
#endif
}

TEST_F(Zubc, MissingOutputFolderIsCreatedWithItsParents) {
  const auto src = Write("hello.zub", kProgram);
  const fs::path folder = dir / "out" / "a" / "b";
  const ZubcRun r = Zub("-q -o " + folder.string() + " " + src.string());
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(folder / "myprojct.89z"));
  EXPECT_TRUE(fs::exists(folder / "myprojct.9xz"));
}

TEST_F(Zubc, DoubleDashEndsTheOptions) {
  Write("-q", kProgram);
  const ZubcRun r = Zub("-o " + Out() + " -- -q", "cd " + dir.string() + " &&");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("COMPILATION SUCCEED"), std::string::npos) << "-q was taken as an option";
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"myprojct.89z", "myprojct.9xz"}));
}

// Inputs no program is made of: each is refused with a message naming it,
// before it can take the compiler's memory (the limit makes a regression
// fail instead of swapping), and nothing is written.
TEST_F(Zubc, HostileInputIsRefusedEarly) {
  const std::string big = (dir / "big.zub").string();
  {
    std::ofstream out(big, std::ios::binary);
    out << "Procedure MAIN:\r\n";
    const std::string line = "  Locate 1, 1, \"hello\", 1\r\n";
    for (std::size_t size = 0; size <= 2 * 1024 * 1024; size += line.size()) out << line;
  }
  const std::string deep = "Procedure MAIN:\r\n  Local x as Integer\r\n  x = " + std::string(1000000, '(') +
                           "1" + std::string(1000000, ')') + "\r\n";
  const std::string nested = "Procedure MAIN:\r\n  Local x as Integer\r\n  x = " + std::string(101, '(') +
                             "1" + std::string(101, ')') + "\r\n";
  Write("deep.zub", deep);
  Write("nested.zub", nested);
  struct Case {
    std::string file;
    int status;
    std::string message;
  } cases[] = {
      {"/dev/zero", 2, "/dev/zero: is a character device, not a module file"},
      {big, 2, big + ": is larger than 2 MB"},
      {"/proc/self/mem", 2, "/proc/self/mem: cannot be read"},
      {(dir / "deep.zub").string(), 1, "deep.zub:3: Line too long: at most 32767 characters"},
      {(dir / "nested.zub").string(), 1,
       "nested.zub:3: Too deeply nested: at most 100 parentheses inside each other"},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub("-o " + Out() + " " + c.file, MemoryLimit("400000") + " timeout 60");
    EXPECT_EQ(r.status, c.status) << c.file << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.file << "\n" << r.err;
    EXPECT_TRUE(Outputs().empty()) << c.file;
  }
  // Nesting right at the bound is a program like any other.
  const auto ok =
      Write("ok.zub", "Procedure MAIN:\r\n  Local x as Integer\r\n  x = " + std::string(100, '(') + "1" +
                          std::string(100, ')') + "\r\n");
  EXPECT_EQ(Zub("-q -o " + Out() + " " + ok.string()).status, 0);
}

TEST_F(Zubc, ControlCharactersInMessagesAreShownEscaped) {
  const auto src = Write("esc.zub",
                         "Procedure MAIN:\r\n  Oops \x1b]0;owned\x07\x1b[2J \xc2\x9b"
                         "31m\r\n");
  const ZubcRun r = Zub("-o " + Out() + " " + src.string());
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(":2: Syntax Error:Oops \\x1B]0;owned\\x07\\x1B[2J \\xC2\\x9B31m\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.err.find('\x07'), std::string::npos);
}

class ZubcListing : public Zubc {
 protected:
  fs::path Listing() { return dir / "out" / "hello.asm"; }
  // The files other than the module and the listing itself in a folder.
  std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().filename().string().find(".tmp") != std::string::npos)
        names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(ZubcListing, NeverOverwritesAModuleOrAnExecutable) {
  const auto src = Write("hello.zub", kProgram);
  const fs::path exe = dir / "out" / "myprojct.89z";
  struct Case {
    std::string listing;
    std::string message;
  } cases[] = {
      {src.string(), "would overwrite the module"},
      {(dir / "." / "hello.zub").string(), "would overwrite the module"},
      {exe.string(), "would overwrite the executable"},
      {Out(), "is a folder"},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub("-o " + Out() + " -S " + c.listing + " " + src.string());
    EXPECT_EQ(r.status, 2) << c.listing << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.listing << "\n" << r.err;
    EXPECT_EQ(Slurp(src), kProgram);
    EXPECT_TRUE(Outputs().empty()) << c.listing;
  }
}

TEST_F(ZubcListing, AnUnwritablePathIsFoundBeforeTheExecutables) {
  const auto src = Write("hello.zub", kProgram);
  const ZubcRun r =
      Zub("-o " + Out() + " -S " + (dir / "missing" / "hello.asm").string() + " " + src.string());
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_NE(r.err.find("cannot write the listing to "), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Compiling..."), std::string::npos) << "compiled before the check";
  EXPECT_TRUE(Outputs().empty());
}

TEST_F(ZubcListing, ReplacesTheOldListingOnlyByACompleteOne) {
  // A program whose listing is larger than the 4 KB that the file size
  // limit lets a process write, while its executables are smaller.
  std::string program = "Procedure MAIN:\r\n";
  for (int i = 0; i < 40; ++i) program += "  Locate 1, " + std::to_string(i) + ", \"a\", 1\r\n";
  const auto src = Write("big.zub", program);
  const std::string old = "old listing\r\n";
  std::ofstream(Listing(), std::ios::binary) << old;

  // Executables of an earlier build: the run that fails on its last
  // output leaves them too.
  const std::string oldExecutable = "old executable";
  std::ofstream(dir / "out" / "myprojct.89z", std::ios::binary) << oldExecutable;
  std::ofstream(dir / "out" / "myprojct.9xz", std::ios::binary) << oldExecutable;

  const std::string args = "-q -o " + Out() + " -S " + Listing().string() + " " + src.string();
  const ZubcRun cut = Zub(args, "trap '' XFSZ; prlimit --fsize=4096");
  EXPECT_EQ(cut.status, 1) << cut.err;
  EXPECT_NE(cut.err.find("cannot write the listing to "), std::string::npos) << cut.err;
  EXPECT_EQ(Slurp(Listing()), old);
  EXPECT_EQ(Slurp(dir / "out" / "myprojct.89z"), oldExecutable);
  EXPECT_EQ(Slurp(dir / "out" / "myprojct.9xz"), oldExecutable);
  EXPECT_TRUE(Leftovers(dir / "out").empty());

  const ZubcRun full = Zub(args);
  EXPECT_EQ(full.status, 0) << full.err;
  EXPECT_GT(fs::file_size(Listing()), 4096u);
  EXPECT_NE(Slurp(Listing()).find("_main:\r\n"), std::string::npos);
  EXPECT_TRUE(Leftovers(dir / "out").empty());

  // A failed compilation leaves the listing as it was, and no temporary file.
  const auto bad = Write("bad.zub", "Procedure MAIN:\r\n  Oops\r\n");
  const std::string before = Slurp(Listing());
  EXPECT_EQ(Zub("-q -o " + Out() + " -S " + Listing().string() + " " + bad.string()).status, 1);
  EXPECT_EQ(Slurp(Listing()), before);
  EXPECT_TRUE(Leftovers(dir / "out").empty());
}

// The program image inside an executable: the big-endian size at 0x56, the
// image after it.
std::vector<std::uint8_t> ImageOf(const std::string& file) {
  if (file.size() < 0x58) return {};
  const std::size_t size = std::size_t(std::uint8_t(file[0x56])) << 8 | std::uint8_t(file[0x57]);
  if (file.size() < 0x58 + size) return {};
  return std::vector<std::uint8_t>(file.begin() + 0x58, file.begin() + 0x58 + long(size));
}

TEST_F(ZubcListing, MapBelongsToTheExecutablesItWasWrittenWith) {
  const auto src = Write("hello.zub", kProgram);
  const fs::path map = dir / "out" / "myprojct.map";
  const ZubcRun r = Zub("-q -o " + Out() + " --map " + map.string() + " " + src.string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"myprojct.89z", "myprojct.9xz", "myprojct.map"}));
  zub::SourceMap read;
  std::string error;
  ASSERT_TRUE(zub::ReadSourceMap(Slurp(map), read, error)) << error;
  for (const char* exe : {"myprojct.89z", "myprojct.9xz"})
    EXPECT_TRUE(read.matches(ImageOf(Slurp(dir / "out" / exe)))) << exe;
  // Messages and the map name a module alike: as it was given.
  EXPECT_EQ(read.modules, std::vector<std::string>{src.string()});
  std::vector<long> lines;
  for (const auto& e : read.entries)
    if (e.module == 0) lines.push_back(e.line);
  EXPECT_EQ(lines, (std::vector<long>{1, 2, 3, 1}));  // MAIN's end goes with its header

  // A failed compilation leaves the map with the executables it belongs to.
  const std::string before = Slurp(map);
  const auto bad = Write("bad.zub", "Procedure MAIN:\r\n  Oops\r\n");
  EXPECT_EQ(Zub("-q -o " + Out() + " --map " + map.string() + " " + bad.string()).status, 1);
  EXPECT_EQ(Slurp(map), before);
  EXPECT_TRUE(Leftovers(dir / "out").empty());
}

TEST_F(ZubcListing, MapNeverOverwritesAModuleAnExecutableOrTheListing) {
  const auto src = Write("hello.zub", kProgram);
  const std::string listing = (dir / "hello.asm").string();
  struct Case {
    std::string args;
    std::string message;
  } cases[] = {
      {"--map " + src.string(), "--map " + src.string() + " would overwrite the module"},
      {"--map " + (dir / "out" / "myprojct.9xz").string(), "would overwrite the executable"},
      {"--map " + Out(), "is a folder"},
      {"-S " + listing + " --map " + listing, "is the -S file too"},
      {"--map " + (dir / "missing" / "x.map").string(), "cannot write the map to "},
  };
  for (const auto& c : cases) {
    const ZubcRun r = Zub("-o " + Out() + " " + c.args + " " + src.string());
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\n" << r.err;
    EXPECT_EQ(r.out.find("Compiling..."), std::string::npos) << "compiled before the check";
    EXPECT_EQ(Slurp(src), kProgram);
    EXPECT_TRUE(Outputs().empty()) << c.args;
  }
}

}  // namespace
