// Inputs that are no plain files, and pictures built to cost far more than
// their size: refused at once, with what they are, never waited on.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/image_import.h"
#include "translator/input_file.h"

namespace zub {
namespace {

namespace fs = std::filesystem;

class HostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("hostile_files_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return dir / name;
  }
  fs::path dir;
};

// A PNG chunk: length, type, data, CRC of type and data.
std::string Chunk(const std::string& type, const std::string& data) {
  auto be32 = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  const std::string body = type + data;
  const auto crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  return be32(static_cast<std::uint32_t>(data.size())) + body + be32(static_cast<std::uint32_t>(crc));
}

// An 8-bit gray PNG of `width` x `height` whose pixel data is `raw` (filter
// bytes and samples) compressed, whatever its length.
std::string GrayPng(std::uint32_t width, std::uint32_t height, const std::string& raw,
                    bool interlaced = false) {
  std::string ihdr;
  for (const std::uint32_t v : {width, height})
    ihdr += std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  ihdr += std::string{8, 0, 0, 0, char(interlaced ? 1 : 0)};
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", packed) +
         Chunk("IEND", "");
}

// The bytes this process has read through system calls so far.
std::uint64_t BytesRead() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

TEST_F(HostileFiles, OnlyRegularFilesAreRead) {
  const fs::path pipe = dir / "pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const fs::path socketPath = dir / "socket";
  const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(pipe, dir / "link-to-pipe");
  const fs::path text = Write("text", "hello");
  fs::create_symlink(text, dir / "link-to-text");
  struct Case {
    fs::path path;
    InputProblem problem;
    std::string kind;
    std::string bytes;
  } cases[] = {
      {pipe, InputProblem::kNotRegular, "a named pipe", ""},
      {dir / "link-to-pipe", InputProblem::kNotRegular, "a named pipe", ""},
      {socketPath, InputProblem::kNotRegular, "a socket", ""},
      {"/dev/null", InputProblem::kNotRegular, "a character device", ""},
      {"/dev/zero", InputProblem::kNotRegular, "a character device", ""},
      {dir, InputProblem::kFolder, "", ""},
      {dir / "none", InputProblem::kMissing, "", ""},
      {dir / "text" / "below", InputProblem::kMissing, "", ""},
      {text, InputProblem::kNone, "", "hello"},
      {dir / "link-to-text", InputProblem::kNone, "", "hello"},
      // A file of the proc file system tells no size: it is read to its end.
      {"/proc/self/status", InputProblem::kNone, "", ""},
  };
  for (const auto& c : cases) {
    const InputFile file = ReadInputFile(c.path, 1 << 20);
    EXPECT_EQ(file.problem, c.problem) << c.path;
    EXPECT_EQ(file.kind, c.kind) << c.path;
    if (!c.bytes.empty()) {
      EXPECT_EQ(file.bytes, c.bytes) << c.path;
    }
  }
  EXPECT_NE(ReadInputFile("/proc/self/status", 1 << 20).bytes.find("Name:"), std::string::npos);
  close(sock);
  // Limits: the whole file up to the limit; one byte more is too large,
  // unless only its start is asked for.
  const fs::path ten = Write("ten", "0123456789");
  EXPECT_EQ(ReadInputFile(ten, 10).bytes, "0123456789");
  EXPECT_EQ(ReadInputFile(ten, 9).problem, InputProblem::kTooLarge);
  EXPECT_EQ(ReadInputFile(ten, 4, true).bytes, "0123");
}

TEST_F(HostileFiles, PicturesThatAreNoPngFilesSayWhatTheyAre) {
  ASSERT_EQ(mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  struct Case {
    fs::path path;
    std::string error;
  } cases[] = {
      {Write("empty.png", ""), "is an empty file, not a PNG image"},
      {dir / "pipe.png", "is a named pipe, not an image file"},
      {"/dev/zero", "is a character device, not an image file"},
      {dir, "is a folder"},
  };
  for (const auto& c : cases) {
    std::string error;
    ReadPng(c.path, 240, 128, error);
    EXPECT_EQ(error, c.error) << c.path;
  }
}

// Pixel data that inflates past what the picture's rows hold is refused
// after inflating no more than that; data that fits reads as before.
TEST_F(HostileFiles, PixelDataLongerThanThePictureIsRefused) {
  const std::uint32_t w = 240, h = 128;
  const std::string rows = std::string((w + 1) * h, '\0');  // each row: filter 0, then black
  struct Case {
    const char* what;
    std::string png;
    bool ok;
  } cases[] = {
      {"exact", GrayPng(w, h, rows), true},
      {"one byte more", GrayPng(w, h, rows + std::string(1, '\0')), false},
      {"64 MB from a file of 64 KB", GrayPng(w, h, std::string(64u << 20, '\0')), false},
      // 8 x 8 in seven passes: 1 x 1, 1 x 1, 2 x 1, 2 x 2, 4 x 2, 4 x 4 and
      // 8 x 4 pixels, each row with its filter byte.
      {"interlaced and exact", GrayPng(8, 8, std::string(2 + 2 + 3 + 6 + 10 + 20 + 36, '\0'), true), true},
      {"interlaced and longer", GrayPng(8, 8, std::string(80, '\0'), true), false},
  };
  for (const auto& c : cases) {
    const fs::path path = Write("p.png", c.png);
    std::string error;
    const RgbaImage image = ReadPng(path, 240, 128, error);
    if (c.ok) {
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_NE(error.find("is a damaged PNG image (its pixel data is longer than a "), std::string::npos)
          << c.what << ": " << error;
    }
  }
}

// Every item that names a picture file takes it from one reading.
TEST_F(HostileFiles, EachPictureFileIsReadOnce) {
  const std::uint32_t size = 16;
  // Stored rather than compressed: a file of its true size.
  std::string raw;
  for (std::uint32_t y = 0; y < size; ++y) raw += std::string(1, '\0') + std::string(size, char(y * 16));
  const std::string png = GrayPng(size, size, raw) + Chunk("tEXt", std::string(300000, 'x'));
  Write("tile.png", png);
  ProjectFile project;
  project.modules = {"main.zub"};
  for (int i = 0; i < 100; ++i) project.tiles.push_back({"t" + std::to_string(i), 16, "tile.png", i + 1});
  const std::uint64_t before = BytesRead();
  const ImportResult result = ImportProjectItems(project, dir / "p.zubproj");
  const std::uint64_t read = BytesRead() - before;
  ASSERT_TRUE(result.ok()) << FormatProjectFileError(result.errors[0]);
  EXPECT_EQ(result.items.items.size(), 100u);
  EXPECT_GE(read, png.size());
  EXPECT_LT(read, 2 * png.size());
}

}  // namespace
}  // namespace zub
