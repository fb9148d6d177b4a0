// zubsim against programs and inputs that would make it run without end,
// fill the disk or destroy files: each gets one clear message and exit 1 or
// 2, and nothing is read, written or replaced beyond what it may.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "assembler/executable.h"
#include "assembler/source_map.h"
#include "sim/loader.h"
#include "sim/tests/sim_test_util.h"

namespace zub::sim::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Draws the same text without end.
const std::string kDrawForever = Listing({
    "_main:",
    "loop:",
    "\tmove.w\t#1,-(a7)",
    "\tpea.l\ttext(pc)",
    "\tmove.w\t#0,-(a7)",
    "\tmove.w\t#0,-(a7)",
    "\tROM_CALL\tDrawStr",
    "\tadd.l\t#10,a7",
    "\tbra\tloop",
    "text\tdc.b\t\"0123456789\",0",
});
const std::string kDrawnLine = "DrawStr 0 0 \"0123456789\"\n";

TEST(Hostile, TranscriptStopsAtItsLimitWithWholeLines) {
  const std::string program = WriteProgram("prog", AssembleListing(kDrawForever));
  // Room for 40 lines and a part of the next one: the part is not written.
  const std::size_t limit = 40 * kDrawnLine.size() + 10;
  const auto run = RunZubsim({program, "--max-transcript", std::to_string(limit)});
  EXPECT_EQ(run.status, 1);
  std::string expected;
  for (int i = 0; i < 40; ++i) expected += kDrawnLine;
  ASSERT_GT(run.out.size(), expected.size()) << run.out;
  EXPECT_EQ(run.out.substr(0, expected.size()), expected);
  EXPECT_EQ(run.lines().size(), 41u);
  EXPECT_EQ(run.lastLine().rfind("Error: transcript limit reached (" + std::to_string(limit) +
                                     " bytes; --max-transcript raises it) at ",
                                 0),
            0u)
      << run.lastLine();
}

TEST(Hostile, TranscriptHasALimitByDefault) {
  const std::string program = WriteProgram("prog", AssembleListing(kDrawForever));
  // Far more steps than it takes to draw 10 MB of lines.
  const auto run = RunZubsim({program, "--max-steps", "20000000"});
  EXPECT_EQ(run.status, 1);
  const std::size_t lines = 10'000'000 / kDrawnLine.size();
  EXPECT_EQ(run.out.size() - run.lastLine().size() - 1, lines * kDrawnLine.size());
  EXPECT_EQ(run.lastLine().rfind("Error: transcript limit reached (10000000 bytes", 0), 0u) << run.lastLine();
}

// A folder, a file that cannot be read and inputs longer than any program:
// refused with one line, before they are read to the end.
TEST(Hostile, InputsThatAreNoProgramFilesAreRefused) {
  const std::string folder = fs::path(TempPath("x")).parent_path().string();
  const std::string tooLong =
      WriteTempFile("long.89z", std::vector<std::uint8_t>(kMaxExecutableFileSize + 1, 0));
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {folder, "is a folder"},
      {"/proc/self/mem", "cannot read the file"},
      {"/dev/zero", "is a character device, not a program file"},
      {tooLong, "too long for a calculator program file"},
  };
  for (const auto& c : cases) {
    const auto run = RunZubsim({c.path});
    EXPECT_TRUE(run.exited) << c.path;
    EXPECT_EQ(run.status, 2) << c.path;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind("zubsim: " + c.path + ": " + c.reason, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
}

TEST(Hostile, ReadingStopsOneBytePastTheLargestProgram) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  const std::string largest =
      WriteTempFile("largest.89z", std::vector<std::uint8_t>(kMaxExecutableFileSize, 7));
  ASSERT_TRUE(ReadExecutableFile(largest, bytes, error)) << error;
  EXPECT_EQ(bytes.size(), kMaxExecutableFileSize);
  EXPECT_FALSE(ReadExecutableFile("/dev/zero", bytes, error));
  EXPECT_TRUE(bytes.empty());
}

const std::string kReturn = Listing({"_main:", "\trts"});

TEST(Hostile, ScreenMayNotNameTheProgramOrAFolder) {
  const std::string program = WriteProgram("prog", AssembleListing(kReturn));
  const auto before = ReadBytes(program);
  const fs::path path(program);
  const std::string otherSpelling = (path.parent_path() / "." / path.filename()).string();
  for (const std::string& screen : {program, otherSpelling}) {
    const auto run = RunZubsim({program, "--screen", screen});
    EXPECT_EQ(run.status, 2) << screen;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("names the program file itself"), std::string::npos) << run.err;
  }
  EXPECT_EQ(ReadBytes(program), before);
  const auto run = RunZubsim({program, "--screen", path.parent_path().string()});
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("is a folder"), std::string::npos) << run.err;
}

// Every file of the run is safe from the pictures: the source map, the
// modules it names, the executable of the other model beside the program,
// a device or a pipe, any file that is not a picture, and the other
// picture of the same run.
TEST(Hostile, PicturesReplaceNoFileOfTheRun) {
  const std::string program = WriteProgram("prog", AssembleListing(kReturn));
  const fs::path folder = fs::path(program).parent_path();
  const std::string module = (folder / "main.zub").string();
  const std::string moduleText = "Procedure MAIN:\r\n";
  std::ofstream(module, std::ios::binary) << moduleText;
  // A map of this program that names the module.
  SourceMap map;
  map.modules = {module};
  map.add(0, 0, 1);
  map.add(2, -1, 0);
  const auto image = AssembleListing(kReturn);
  map.imageSize = static_cast<std::uint32_t>(image.size());
  map.imageCrc = Crc32(image);
  const std::string mapFile = (folder / "prog.map").string();
  std::ofstream(mapFile, std::ios::binary) << WriteSourceMap(map);
  const std::string other = (folder / "prog.9xz").string();
  std::ofstream(other, std::ios::binary) << "the TI-92 Plus program";
  const std::string notes = (folder / "notes.txt").string();
  std::ofstream(notes, std::ios::binary) << "not a picture";
  const std::string pipe = (folder / "pipe.png").string();
  fs::remove(pipe);
  fs::remove(folder / "x-dark.png");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--screen", mapFile}, "--screen " + mapFile + " names the source map " + mapFile},
      {{"--map", mapFile, "--screen", mapFile}, "--screen " + mapFile + " names the source map " + mapFile},
      {{"--screen", module}, "--screen " + module + " names the module " + module},
      {{"--screen", other}, "--screen " + other + " names the executable " + other},
      {{"--screen", notes},
       "--screen " + notes + " is there already and is not a PNG image: only a picture is replaced"},
      {{"--screen", "/dev/null"}, "--screen /dev/null is a character device, not a file"},
      {{"--screen", pipe}, "--screen " + pipe + " is a named pipe, not a file"},
      {{"--screen", (folder / "x-dark.png").string(), "--planes", (folder / "x").string()},
       "--planes " + (folder / "x-dark.png").string() + " names the --screen picture too"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {program};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto run = RunZubsim(args);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, "zubsim: " + c.message + "\n");
  }
  std::ifstream in(module, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), moduleText);
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_FALSE(fs::exists(folder / "x-dark.png"));
}

// A program or a map that is a pipe is refused from what it is: reading it
// would wait for a writer that never comes.
TEST(Hostile, APipeIsNeverWaitedOn) {
  const std::string program = WriteProgram("prog", AssembleListing(kReturn));
  const std::string pipe = (fs::path(program).parent_path() / "pipe.89z").string();
  fs::remove(pipe);
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const auto run = RunZubsim({pipe});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "zubsim: " + pipe + ": is a named pipe, not a program file\n");
  const auto map = RunZubsim({program, "--map", pipe});
  EXPECT_EQ(map.status, 2);
  EXPECT_EQ(map.err, "zubsim: --map " + pipe + ": is a named pipe, not a map file\n");
}

// --planes PREFIX writes PREFIX-dark.png and PREFIX-light.png: neither may
// be the program or a folder.
TEST(Hostile, PlanesMayNotNameTheProgramOrAFolder) {
  const auto image = AssembleListing(kReturn);
  const std::string program = WriteTempFile("p-dark.png", BuildExecutable(image, "p", CalcModel::TI89));
  const auto before = ReadBytes(program);
  const std::string prefix = (fs::path(program).parent_path() / "p").string();
  const auto run = RunZubsim({program, "--planes", prefix});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("--planes " + prefix + "-dark.png names the program file itself"), std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(program), before);
  fs::create_directories(TempPath("q-light.png"));
  const auto folder = RunZubsim({program, "--planes", TempPath("q")});
  EXPECT_EQ(folder.status, 2);
  EXPECT_NE(folder.err.find("-light.png is a folder"), std::string::npos) << folder.err;
}

// On a full disk the picture of the last run stays as it was, and no
// temporary file is left behind.
TEST(Hostile, ScreenIsReplacedOnlyByACompleteImage) {
  const std::string program = WriteProgram("prog", AssembleListing(kReturn));
  const std::string png = TempPath("screen.png");
  ASSERT_EQ(RunZubsim({program, "--screen", png}).status, 0);
  const auto good = ReadBytes(png);
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(ReadPng(png).width, 160 * 4);

  // At scale 16 the image is far larger than the 1000 bytes that fit.
  const auto run = RunZubsim({program, "--screen", png, "--scale", "16"}, 1000);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "End: program returned\n");
  EXPECT_EQ(run.err.rfind("zubsim: cannot write " + png + ": File too large", 0), 0u) << run.err;
  EXPECT_EQ(ReadBytes(png), good);
  for (const auto& entry : fs::directory_iterator(fs::path(png).parent_path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  // Room enough: the new picture replaces the old one.
  ASSERT_EQ(RunZubsim({program, "--screen", png, "--scale", "2"}).status, 0);
  EXPECT_EQ(ReadPng(png).width, 160 * 2);
}

}  // namespace
}  // namespace zub::sim::test
