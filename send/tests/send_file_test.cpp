// Our reader of the files to send, against the compiler's writer and
// libtifiles (an independent reader of the format), and on damaged files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// tifiles.h is a C header, and C++ has no `restrict` keyword, so the name is mapped to the
// compiler's `__restrict` only while the header is read and freed right after.
#define restrict __restrict
#include <tilp2/tifiles.h>
#undef restrict

#include "assembler/executable.h"
#include "send/send_file.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using zub::link::Family;

// Program bytes handed to BuildExecutable; the tests only compare how they come back out of the
// built file, never what they mean.
const Bytes kImage = {0x4E, 0x75, 0x4E, 0x71, 0x00, 0x00, 0xF3};

// One folder per process under the system temp directory, named by the process id, so test runs in
// parallel processes do not share it. Two TempDir objects alive at once in one process would share
// the same folder, and the first to be destroyed would remove it for both.
class TempDir {
 public:
  TempDir() : path_(fs::temp_directory_path() / ("zub_send_" + std::to_string(::getpid()))) {
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  // The ofstream is a temporary, closed at the end of its statement, so the file is complete on
  // disk before its path is returned. An existing file of that name is overwritten.
  std::string write(const std::string& name, const Bytes& bytes) const {
    const fs::path p = path_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return p.string();
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Each case is built by the compiler's writer and then read twice, by ReadSendFile and by
// libtifiles. Both readers must agree on name, folder, type and every data byte.
TEST(SendFile, ReadsWhatTheCompilerWritesAsLibtifilesDoes) {
  tifiles_library_init();
  TempDir dir;
  Bytes big(20000);
  // Bytes i*7 truncated to 8 bits give content that is not uniform, so a dropped or shifted byte
  // changes the compared data.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = std::uint8_t(i * 7);
  struct Case {
    Bytes image;
    const char* name;
    zub::CalcModel model;
    const char* file;
  };
  const Case cases[] = {
      {kImage, "myprojct", zub::CalcModel::TI89, "a.89z"},
      {kImage, "hello", zub::CalcModel::TI92Plus, "b.9xz"},
      {big, "x", zub::CalcModel::TI89, "c.89z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = dir.write(c.file, zub::BuildExecutable(c.image, c.name, c.model));
    zub::link::SendFile ours;
    std::string error;
    ASSERT_TRUE(zub::link::ReadSendFile(path, ours, error)) << error;
    EXPECT_EQ(ours.family, c.model == zub::CalcModel::TI89 ? Family::TI89 : Family::TI92Plus);
    EXPECT_EQ(ours.name, c.name);
    EXPECT_EQ(ours.folder, "main");
    EXPECT_EQ(ours.type, zub::link::kAsmProgramType);

    FileContent* theirs = tifiles_content_create_regular(CALC_TI89);
    ASSERT_EQ(tifiles_file_read_regular(path.c_str(), theirs), 0);
    // A single entry is required, so entries[0] is the program.
    ASSERT_EQ(theirs->num_entries, 1u);
    const VarEntry& ve = *theirs->entries[0];
    EXPECT_EQ(ours.name, ve.name);
    EXPECT_EQ(ours.folder, ve.folder);
    EXPECT_EQ(ours.type, ve.type);
    ASSERT_EQ(ours.data.size(), ve.size);
    EXPECT_EQ(ours.data, Bytes(ve.data, ve.data + ve.size));
    tifiles_content_delete_regular(theirs);
  }
}

// Each damage, and the words the message must hold.
TEST(SendFile, RefusesDamagedFilesWithAReason) {
  const Bytes good = zub::BuildExecutable(kImage, "hello", zub::CalcModel::TI89);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* says;
  };
  // Copies the good file and applies one change, so each case carries exactly one damage.
  auto with = [&](auto change) {
    Bytes b = good;
    change(b);
    return b;
  };
  const Case cases[] = {
      {"empty", {}, "not a TI-89 or TI-92 Plus file"},
      {"other signature", with([](Bytes& b) { b[2] = 'X'; }), "not a TI-89 or TI-92 Plus file"},
      {"header only", Bytes(good.begin(), good.begin() + 0x40), "cut short"},
      {"cut in the program", Bytes(good.begin(), good.end() - 3), "cut short"},
      {"no checksum", Bytes(good.begin(), good.end() - 2), "cut short"},
      {"bytes after the end", with([](Bytes& b) { b.push_back(0); }), "longer than its header says"},
      {"checksum", with([](Bytes& b) { b.back() ^= 1; }), "checksum"},
      {"a program byte", with([](Bytes& b) { b[0x5A] ^= 0x10; }), "checksum"},
      {"a group", with([](Bytes& b) { b[0x3A] = 2; }), "holds 2 entries"},
      {"data offset", with([](Bytes& b) { b[0x3C] = 0x60; }), "damaged header"},
      {"variable size", with([](Bytes& b) { b[0x57] += 1; }), "does not fill the file"},
      {"no name", with([](Bytes& b) { b[0x40] = 0; }), "names no variable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    zub::link::SendFile f;
    std::string error;
    // The bytes are parsed directly under a made-up file name, so no file on disk is needed. rfind
    // at position 0 checks that the message begins with that name.
    EXPECT_FALSE(zub::link::ParseSendFile(c.bytes, "x.89z", f, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
    EXPECT_EQ(error.rfind("x.89z", 0), 0u) << error;
  }
}

TEST(SendFile, ExtensionAndSignatureMustAgree) {
  TempDir dir;
  const Bytes ti89 = zub::BuildExecutable(kImage, "hello", zub::CalcModel::TI89);
  const Bytes ti92 = zub::BuildExecutable(kImage, "hello", zub::CalcModel::TI92Plus);
  struct Case {
    const char* name;
    const Bytes* bytes;
    bool ok;
  };
  const Case cases[] = {{"a.89z", &ti89, true},  {"b.9XZ", &ti92, true},  {"c.v2z", &ti92, true},
                        {"d.9xz", &ti89, false}, {"e.89z", &ti92, false}, {"f.bin", &ti92, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    zub::link::SendFile f;
    std::string error;
    EXPECT_EQ(zub::link::ReadSendFile(dir.write(c.name, *c.bytes), f, error), c.ok) << error;
    if (!c.ok) {
      EXPECT_NE(error.find("rename it to"), std::string::npos) << error;
    }
  }
}

TEST(SendFile, RefusesFoldersMissingAndOversizedFilesBeforeReadingThem) {
  TempDir dir;
  zub::link::SendFile f;
  std::string error;
  EXPECT_FALSE(zub::link::ReadSendFile(dir.path().string(), f, error));
  EXPECT_NE(error.find("is a folder"), std::string::npos) << error;
  EXPECT_FALSE(zub::link::ReadSendFile((dir.path() / "none.89z").string(), f, error));
  EXPECT_NE(error.find("no such file"), std::string::npos) << error;
  // One byte over kMaxSendFileSize is enough to be refused.
  EXPECT_FALSE(
      zub::link::ReadSendFile(dir.write("big.89z", Bytes(zub::link::kMaxSendFileSize + 1, 0)), f, error));
  EXPECT_NE(error.find("larger than any calculator program"), std::string::npos) << error;
  // A pipe is refused from what it is, never waited on.
  const fs::path pipe = dir.path() / "pipe.89z";
  // The test stops here if the temp filesystem cannot hold a FIFO.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  EXPECT_FALSE(zub::link::ReadSendFile(pipe.string(), f, error));
  EXPECT_EQ(error, pipe.string() + " is a named pipe, not a calculator file");
}

}  // namespace
