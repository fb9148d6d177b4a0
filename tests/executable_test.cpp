// The calculator executable files, checked against the file layout and read
// back with libtifiles, an independent reader of the format.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#define restrict __restrict
#include <tilp2/tifiles.h>
#undef restrict

#include "assembler/executable.h"
#include "translator/message_log.h"
#include "translator/project.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kSmallImage = {0x4E, 0x75, 0x4E, 0x71, 0x00, 0x00, 0xF3};
constexpr std::size_t kLargestImage = 32767 - 90;

Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

std::vector<std::string> Texts(const zub::MemoryLog& log) {
  std::vector<std::string> texts;
  for (const auto& m : log.messages) texts.push_back(m.text);
  return texts;
}

unsigned LE16(const Bytes& b, std::size_t at) {
  return b[at] | b[at + 1] << 8;
}
unsigned long LE32(const Bytes& b, std::size_t at) {
  return LE16(b, at) | static_cast<unsigned long>(LE16(b, at + 2)) << 16;
}
unsigned BE16(const Bytes& b, std::size_t at) {
  return b[at] << 8 | b[at + 1];
}

// The whole TI-89 file for the 7-byte image and the default name, written
// out field by field from the file layout.
TEST(BuildExecutable, SmallImageGivesTheDocumentedFile) {
  Bytes expected = {'*', '*', 'T', 'I', '8', '9', '*', '*', 0x01, 0x00, 'm', 'a', 'i', 'n', 0, 0, 0, 0};
  expected.resize(0x3A, 0);                                                  // comment
  for (int b : {0x01, 0x00, 0x52, 0x00, 0x00, 0x00}) expected.push_back(b);  // one variable, data at 0x52
  for (char c : std::string("myprojct")) expected.push_back(c);
  for (int b : {0x21, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00, 0xA5, 0x5A, 0, 0, 0, 0, 0x00, 0x07})
    expected.push_back(b);
  expected.insert(expected.end(), kSmallImage.begin(), kSmallImage.end());
  expected.push_back(0x7C);  // 0x00+0x07+0x4E+0x75+0x4E+0x71+0x00+0x00+0xF3 = 0x027C
  expected.push_back(0x02);
  ASSERT_EQ(expected.size(), 97u);
  EXPECT_EQ(zub::BuildExecutable(kSmallImage, "myprojct", zub::CalcModel::TI89), expected);
}

struct HeaderCase {
  const char* what;
  std::size_t imageSize;
  std::uint8_t fill;
  std::string name;
  std::string nameField;  // the 8 bytes at 0x40
};

TEST(BuildExecutable, SizesNameAndChecksumFollowTheImage) {
  const HeaderCase cases[] = {
      {"empty image", 0, 0x00, "myprojct", "myprojct"},
      {"short name is zero-padded", 7, 0x4E, "ab", std::string("ab\0\0\0\0\0\0", 8)},
      {"eight characters fill the field", 300, 0x12, "abcdefgh", "abcdefgh"},
      {"longer name is cut", 10, 0x01, "abcdefghij", "abcdefgh"},
      {"largest image, checksum wraps", kLargestImage, 0xFF, "Big", std::string("Big\0\0\0\0\0", 8)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes image(c.imageSize, c.fill);
    const Bytes file = zub::BuildExecutable(image, c.name, zub::CalcModel::TI89);
    ASSERT_EQ(file.size(), c.imageSize + 90);
    EXPECT_EQ(LE32(file, 0x4C), c.imageSize + 90);
    EXPECT_EQ(BE16(file, 0x56), c.imageSize);
    EXPECT_EQ(std::string(file.begin() + 0x40, file.begin() + 0x48), c.nameField);
    EXPECT_EQ(Bytes(file.begin() + 0x58, file.end() - 2), image);
    const unsigned sum = (c.imageSize >> 8) + (c.imageSize & 0xFF) + c.imageSize * c.fill;
    EXPECT_EQ(LE16(file, file.size() - 2), sum % 65536);
  }
}

TEST(BuildExecutable, ModelsDifferInTheSignatureOnly) {
  const Bytes ti89 = zub::BuildExecutable(kSmallImage, "myprojct", zub::CalcModel::TI89);
  const Bytes ti92p = zub::BuildExecutable(kSmallImage, "myprojct", zub::CalcModel::TI92Plus);
  ASSERT_EQ(ti89.size(), ti92p.size());
  EXPECT_EQ(std::string(ti89.begin(), ti89.begin() + 8), "**TI89**");
  EXPECT_EQ(std::string(ti92p.begin(), ti92p.begin() + 8), "**TI92P*");
  EXPECT_EQ(Bytes(ti89.begin() + 8, ti89.end()), Bytes(ti92p.begin() + 8, ti92p.end()));
}

TEST(BuildExecutable, ImageTooLargeGivesNoFile) {
  EXPECT_TRUE(zub::BuildExecutable(Bytes(kLargestImage + 1, 0), "myprojct", zub::CalcModel::TI89).empty());
}

TEST(IsValidCalcName, AcceptsOnlyCalculatorVariableNames) {
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"myprojct", true},
      {"a", true},
      {"Z", true},
      {"abcdefgh", true},
      {"game_2", true},
      {"MyProg", true},
      {"x1_", true},
      {"", false},
      {"abcdefghi", false},
      {"1abc", false},
      {"_abc", false},
      {"../x", false},
      {"a/b", false},
      {"a\\b", false},
      {"my prog", false},
      {"prog.89z", false},
      {"caf\xc3\xa9", false},
      {"\xc3\xa9t\xc3\xa9", false},
      {std::string("ab\0c", 4), false},
  };
  for (const auto& c : cases) EXPECT_EQ(zub::IsValidCalcName(c.name), c.valid) << '"' << c.name << '"';
}

// A fresh folder per test, removed afterwards.
class WriteExecutablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "zub_exe_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    settings_.outputDir = dir_.string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  zub::ProjectSettings settings_;
  zub::MemoryLog log_;
};

// Reads one written file with libtifiles and checks what the calculator
// would see: model, folder, name, type, the stored variable, the checksum.
void ExpectReadableExecutable(const fs::path& path, CalcModel model, const std::string& name,
                              const Bytes& image) {
  SCOPED_TRACE(path.string());
  tifiles_library_init();
  FileContent* content = tifiles_content_create_regular(CALC_NONE);
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(tifiles_file_read_regular(path.c_str(), content), 0);
  EXPECT_EQ(content->model, model);
  EXPECT_STREQ(content->default_folder, "main");
  ASSERT_EQ(content->num_entries, 1u);
  const VarEntry* var = content->entries[0];
  EXPECT_STREQ(var->folder, "main");
  EXPECT_EQ(var->name, name);
  EXPECT_EQ(var->type, 0x21);
  EXPECT_EQ(var->attr, 0);
  // The variable as stored on the calculator: BE size, then the image.
  ASSERT_EQ(var->size, image.size() + 2);
  Bytes stored = {static_cast<std::uint8_t>(image.size() >> 8),
                  static_cast<std::uint8_t>(image.size() & 0xFF)};
  stored.insert(stored.end(), image.begin(), image.end());
  EXPECT_EQ(Bytes(var->data, var->data + var->size), stored);
  // libtifiles only warns on a wrong checksum: compare it here.
  EXPECT_EQ(content->stored_checksum, tifiles_checksum(var->data, var->size));
  EXPECT_EQ(content->checksum, content->stored_checksum);
  tifiles_content_delete_regular(content);
  tifiles_library_exit();
}

TEST_F(WriteExecutablesTest, TargetFlagsChooseTheFiles) {
  const struct { bool ti89, ti92p; } cases[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ti89) + std::to_string(c.ti92p));
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    log_.clear();
    settings_.ti89 = c.ti89;
    settings_.ti92p = c.ti92p;
    EXPECT_TRUE(zub::WriteExecutables(kSmallImage, settings_, log_));

    std::vector<std::string> messages = {"Linked"};
    std::set<std::string> files;
    if (c.ti89) {
      messages.push_back("myprojct.89z was successfully created at " + dir_.string());
      files.insert("myprojct.89z");
      ExpectReadableExecutable(dir_ / "myprojct.89z", CALC_TI89, "myprojct", kSmallImage);
    }
    if (c.ti92p) {
      messages.push_back("myprojct.9xz was successfully created at " + dir_.string());
      files.insert("myprojct.9xz");
      ExpectReadableExecutable(dir_ / "myprojct.9xz", CALC_TI92P, "myprojct", kSmallImage);
    }
    EXPECT_EQ(Texts(log_), messages);
    EXPECT_EQ(Listing(dir_), files);
  }
}

TEST_F(WriteExecutablesTest, NameKeepsItsCaseAndReplacesAnOldFile) {
  settings_.name = "Game_2";
  const Bytes old(5000, 0xAA);  // longer than the new file: nothing of it may survive
  WriteFile(dir_ / "Game_2.89z", old);
  WriteFile(dir_ / "Game_2.9xz", old);
  const Bytes image(1000, 0x4E);
  ASSERT_TRUE(zub::WriteExecutables(image, settings_, log_));
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"Game_2.89z", "Game_2.9xz"}));
  EXPECT_EQ(fs::file_size(dir_ / "Game_2.89z"), image.size() + 90);
  ExpectReadableExecutable(dir_ / "Game_2.89z", CALC_TI89, "Game_2", image);
  ExpectReadableExecutable(dir_ / "Game_2.9xz", CALC_TI92P, "Game_2", image);
}

TEST_F(WriteExecutablesTest, RejectedInputWritesNothing) {
  const Bytes old = {1, 2, 3};
  WriteFile(dir_ / "myprojct.89z", old);
  const struct {
    const char* what;
    std::string name;
    std::size_t imageSize;
  } cases[] = {
      {"path in the name", "../x", 7},
      {"separator", "a/b", 7},
      {"empty name", "", 7},
      {"nine characters", "abcdefghi", 7},
      {"image too large", "myprojct", kLargestImage + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    log_.clear();
    settings_.name = c.name;
    EXPECT_FALSE(zub::WriteExecutables(Bytes(c.imageSize, 0x4E), settings_, log_));
    ASSERT_EQ(log_.messages.size(), 1u);
    EXPECT_EQ(log_.messages[0].severity, zub::Severity::Error);
    EXPECT_EQ(Listing(dir_), std::set<std::string>{"myprojct.89z"});
    EXPECT_EQ(ReadFile(dir_ / "myprojct.89z"), old);
  }
  EXPECT_FALSE(fs::exists(dir_.parent_path() / "x.89z"));
}

TEST_F(WriteExecutablesTest, UnusableFolderIsAnErrorAndLeavesNothing) {
  WriteFile(dir_ / "plain", {0});
  const struct {
    fs::path folder;
    std::string cause;
  } cases[] = {{dir_ / "missing", "No such file or directory"}, {dir_ / "plain" / "sub", "Not a directory"}};
  for (const auto& c : cases) {
    const fs::path& folder = c.folder;
    SCOPED_TRACE(folder.string());
    log_.clear();
    settings_.outputDir = folder.string();
    EXPECT_FALSE(zub::WriteExecutables(kSmallImage, settings_, log_));
    EXPECT_EQ(Texts(log_), (std::vector<std::string>{"Linked", "Unable to write file myprojct.89z at " +
                                                                   folder.string() + " (" + c.cause + ")"}));
    EXPECT_EQ(log_.messages.back().severity, zub::Severity::Error);
    EXPECT_EQ(Listing(dir_), std::set<std::string>{"plain"});
  }
}

// A target that cannot be replaced (here a folder of that name) stops the
// writing: no temporary file stays behind, the later file is not written
// and an older copy of it is left as it was.
TEST_F(WriteExecutablesTest, FailedReplaceKeepsOldFilesAndStops) {
  fs::create_directory(dir_ / "myprojct.89z");
  WriteFile(dir_ / "myprojct.89z" / "inside", {7});
  const Bytes old = {1, 2, 3};
  WriteFile(dir_ / "myprojct.9xz", old);
  EXPECT_FALSE(zub::WriteExecutables(kSmallImage, settings_, log_));
  EXPECT_EQ(Texts(log_),
            (std::vector<std::string>{"Linked", "Unable to write file myprojct.89z at " + dir_.string() +
                                                    " (is a folder, not a file)"}));
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"myprojct.89z", "myprojct.9xz"}));
  EXPECT_EQ(Listing(dir_ / "myprojct.89z"), std::set<std::string>{"inside"});
  EXPECT_EQ(ReadFile(dir_ / "myprojct.9xz"), old);
}

// The files of one build are written all or none: when the second cannot
// be, the first is not replaced either, and no temporary file stays.
TEST_F(WriteExecutablesTest, SecondFileFailingWritesNeither) {
  const Bytes old = {1, 2, 3};
  WriteFile(dir_ / "myprojct.89z", old);
  fs::create_directory(dir_ / "myprojct.9xz");
  EXPECT_FALSE(zub::WriteExecutables(kSmallImage, settings_, log_));
  EXPECT_EQ(Texts(log_),
            (std::vector<std::string>{"Linked", "Unable to write file myprojct.9xz at " + dir_.string() +
                                                    " (is a folder, not a file)"}));
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"myprojct.89z", "myprojct.9xz"}));
  EXPECT_TRUE(fs::is_directory(dir_ / "myprojct.9xz"));
  EXPECT_EQ(ReadFile(dir_ / "myprojct.89z"), old);
}

}  // namespace
