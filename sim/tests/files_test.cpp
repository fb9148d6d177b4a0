// Reading program files: the loader's checks and relocation table, and
// zubsim's answer to files that are not valid programs.
#include <gtest/gtest.h>

#include "assembler/executable.h"
#include "sim/loader.h"
#include "sim/tests/sim_test_util.h"

namespace zub::sim::test {
namespace {

// rts, nop, end of relocations, tag.
const std::vector<std::uint8_t> kSmallImage{0x4E, 0x75, 0x4E, 0x71, 0x00, 0x00, 0xF3};

std::vector<std::uint8_t> ValidFile() {
  return BuildExecutable(kSmallImage, "prog", CalcModel::TI89);
}

TEST(Loader, ReadsWhatTheWriterWrote) {
  for (auto model : {CalcModel::TI89, CalcModel::TI92Plus}) {
    Executable exe;
    std::string error;
    ASSERT_TRUE(ParseExecutable(BuildExecutable(kSmallImage, "prog", model), exe, error)) << error;
    EXPECT_EQ(exe.image, kSmallImage);
    EXPECT_EQ(exe.name, "prog");
    EXPECT_EQ(exe.model, model == CalcModel::TI89 ? Model::TI89 : Model::TI92Plus);
  }
}

struct BadFile {
  const char* what;
  std::vector<std::uint8_t> bytes;
  const char* reason;  // part of the message
};

std::vector<BadFile> BadFiles() {
  std::vector<BadFile> cases;
  cases.push_back({"empty", {}, "empty file"});
  auto truncated = ValidFile();
  truncated.resize(truncated.size() - 3);
  cases.push_back({"truncated", truncated, "truncated"});
  auto header = ValidFile();
  header.resize(40);
  cases.push_back({"header only", header, "too short"});
  auto checksum = ValidFile();
  checksum.back() ^= 0x01;
  cases.push_back({"bad checksum", checksum, "bad checksum"});
  auto signature = ValidFile();
  signature[2] = 'X';
  cases.push_back({"bad signature", signature, "signature"});
  // Other variable types, named in hexadecimal as the calculator's own
  // documentation names them.
  for (const auto& [kind, reason] :
       {std::pair<std::uint8_t, const char*>{0x0C, "assembly program variable (type 0x0C)"},
        {0x33, "not an assembly program variable (type 0x33)"}}) {
    auto type = ValidFile();
    type[0x48] = kind;
    cases.push_back({"not a program", type, reason});
  }
  auto extra = ValidFile();
  extra.push_back(0);
  cases.push_back({"trailing byte", extra, "sizes do not match"});
  std::vector<std::uint8_t> random(300);
  std::uint32_t x = 12345;
  for (auto& b : random) b = std::uint8_t((x = x * 1103515245u + 12345u) >> 16);
  cases.push_back({"random bytes", random, "signature"});
  // A valid file whose image lacks the relocation end marker.
  auto noMarker = BuildExecutable(std::vector<std::uint8_t>{0x4E, 0x75, 0xF3}, "prog", CalcModel::TI89);
  cases.push_back({"no end marker", noMarker, "end marker"});
  // A relocation whose field lies outside the program.
  auto outside =
      BuildExecutable(std::vector<std::uint8_t>{0x4E, 0x75, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40, 0xF3}, "prog",
                      CalcModel::TI89);
  cases.push_back({"relocation outside", outside, "relocation outside"});
  return cases;
}

TEST(Zubsim, MalformedFilesGiveOneClearErrorLine) {
  for (const auto& c : BadFiles()) {
    const auto run = RunZubsim({WriteTempFile("bad.89z", c.bytes)});
    EXPECT_TRUE(run.exited) << c.what;
    EXPECT_EQ(run.status, 2) << c.what;
    EXPECT_EQ(run.out, "") << c.what;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.what << ": " << run.err;
  }
}

TEST(Zubsim, MissingFileAndBadOptionsAreErrors) {
  const std::string good = WriteTempFile("good.89z", ValidFile());
  const std::vector<std::vector<std::string>> cases{
      {"/nonexistent/prog.89z"},
      {},
      {good, "--model", "83"},
      {good, "--keys", "13,x"},
      {good, "--hold", "KEY89_NOPE"},
      {good, "--hold", "KEY89_ESC@5-3"},
      {good, "--max-steps", "-1"},
      {good, "--hw", "3"},
      {good, "--hw"},
      {good, "--planes", ""},
  };
  for (const auto& args : cases) {
    const auto run = RunZubsim(args);
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.status, 2) << testing::PrintToString(args);
    EXPECT_NE(run.err.find("zubsim: "), std::string::npos);
  }
  EXPECT_EQ(RunZubsim({good}).out, "End: program returned\n");
}

// Random code in a valid file: whatever it does, zubsim ends with a line
// saying how, and no crash.
TEST(Zubsim, RandomProgramsNeverCrashTheSimulator) {
  std::uint32_t x = 777;
  for (int n = 0; n < 40; ++n) {
    std::vector<std::uint8_t> image;
    for (int i = 0; i < 64; ++i) image.push_back(std::uint8_t((x = x * 1103515245u + 12345u) >> 16));
    for (std::uint8_t b : {0x00, 0x00, 0xF3}) image.push_back(b);
    const auto run = RunZubsim({WriteProgram("rnd", image), "--max-steps", "100000"});
    ASSERT_TRUE(run.exited) << "program " << n << " crashed zubsim";
    EXPECT_TRUE(run.status == 0 || run.status == 1) << n;
    const std::string last = run.lastLine();
    EXPECT_TRUE(last.rfind("End: ", 0) == 0 || last.rfind("Error: ", 0) == 0) << n << ": " << run.out;
  }
}

TEST(Relocations, ReadBackwardsFromTheTag) {
  // Code of 10 bytes, then entries created in the order (4, 2) and (0, 6),
  // stored last-created first.
  const std::vector<std::uint8_t> image{0,    0,    0,    0,    0,    4,    0,    0,    0,    0,   0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x04, 0x00, 0x02, 0xF3};
  std::vector<Relocation> relocations;
  std::string error;
  ASSERT_TRUE(ReadRelocations(image, relocations, error)) << error;
  ASSERT_EQ(relocations.size(), 2u);
  EXPECT_EQ(relocations[0].target, 4);
  EXPECT_EQ(relocations[0].fieldOffset, 2);
  EXPECT_EQ(relocations[1].target, 0);
  EXPECT_EQ(relocations[1].fieldOffset, 6);
  std::vector<std::uint8_t> code(image.begin(), image.begin() + 10);
  ApplyRelocations(code, relocations, 0x12340);
  EXPECT_EQ(code, (std::vector<std::uint8_t>{0, 0, 0, 1, 0x23, 0x44, 0, 1, 0x23, 0x40}));
}

}  // namespace
}  // namespace zub::sim::test
