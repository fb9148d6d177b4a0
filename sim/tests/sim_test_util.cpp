#include "sim/tests/sim_test_util.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "assembler/assembler.h"
#include "assembler/executable.h"

namespace zub::sim::test {
std::string TempPath(const std::string& name) {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "zubsim_tests" /
                              (info ? std::string(info->test_suite_name()) + "." + info->name() : "none");
  std::filesystem::create_directories(dir);
  return (dir / name).string();
}

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::string> ChildRun::lines() const {
  std::vector<std::string> result;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

std::string ChildRun::lastLine() const {
  const auto all = lines();
  return all.empty() ? std::string() : all.back();
}

std::string ChildRun::endLine() const {
  const auto all = lines();
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if (it->rfind("End: ", 0) == 0 || it->rfind("Error: ", 0) == 0) return *it;
  return {};
}

ChildRun RunZubsim(const std::vector<std::string>& args, std::uint64_t fileSizeLimit, const std::string& input) {
  const std::string outPath = TempPath("stdout.txt"), errPath = TempPath("stderr.txt");
  std::vector<std::string> argv{ZUBSIM_PATH, "--font-dir", ZUBSIM_FONT_DIR};
  argv.insert(argv.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    if (!input.empty()) {
      const int in = open(input.c_str(), O_RDONLY);
      dup2(in, 0);
    }
    if (fileSizeLimit > 0) {
      // A write past the limit fails with EFBIG instead of killing the process.
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> raw;
    for (auto& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    execv(raw[0], raw.data());
    _exit(127);
  }
  ChildRun run;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid) {
    run.exited = WIFEXITED(status);
    run.status = run.exited ? WEXITSTATUS(status) : -1;
  }
  run.out = ReadAll(outPath);
  run.err = ReadAll(errPath);
  return run;
}

std::string Listing(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (auto line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

std::vector<std::uint8_t> AssembleListing(const std::string& listing) {
  MemoryLog log;
  AssemblyResult result = Assemble(listing, log);
  EXPECT_TRUE(result.ok()) << log.text();
  return result.image;
}

std::vector<std::uint8_t> GnuAssemble(const std::string& source) {
  const std::string s = TempPath("program.s"), o = TempPath("program.o"), bin = TempPath("program.bin");
  std::ofstream(s) << source << "\n";
  const std::string command = std::string(M68K_AS) + " -m68000 --register-prefix-optional -o " + o + " " + s +
                              " && " + M68K_OBJCOPY + " -O binary -j .text " + o + " " + bin;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  const std::string text = ReadAll(bin);
  std::vector<std::uint8_t> image(text.begin(), text.end());
  if (image.size() % 2) image.push_back(0);
  image.insert(image.end(), {0x00, 0x00, 0xF3});
  return image;
}

std::string WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = TempPath(name);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

std::string WriteProgram(const std::string& name, const std::vector<std::uint8_t>& image, bool ti92) {
  return WriteTempFile(name + (ti92 ? ".9xz" : ".89z"),
                       BuildExecutable(image, name, ti92 ? CalcModel::TI92Plus : CalcModel::TI89));
}

}  // namespace zub::sim::test

#include <png.h>

namespace zub::sim::test {

PngImage ReadPng(const std::string& path) {
  PngImage image;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return image;
  png.format = PNG_FORMAT_GRAY;
  std::vector<std::uint8_t> buffer(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, buffer.data(), 0, nullptr)) return image;
  image.width = int(png.width);
  image.height = int(png.height);
  image.gray = std::move(buffer);
  return image;
}

int ReadPngLevel(const std::string& path, int x, int y) {
  const PngImage image = ReadPng(path);
  constexpr int kScale = 4;
  if (x * kScale + 2 >= image.width || y * kScale + 2 >= image.height) return -1;
  return image.at(x * kScale + 2, y * kScale + 2);
}

}  // namespace zub::sim::test
