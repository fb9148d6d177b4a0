// Time to read a project's pictures when they are built to cost much: one
// PNG of 240 x 128 pixels whose compressed data would inflate to 256 MB,
// named by the 1,500 items a project may hold (500 bitmaps, 1,000 tiles).
// Each file is read once per compilation and inflated no further than its
// rows hold, so the whole import takes about as long as one refusal.
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "library/image_import.h"

namespace {

namespace fs = std::filesystem;

std::string Be32(std::uint32_t v) {
  return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  return Be32(static_cast<std::uint32_t>(data.size())) + body +
         Be32(static_cast<std::uint32_t>(
             crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit gray PNG of 240 x 128 whose pixel data inflates to `inflated` bytes.
std::string Bomb(std::size_t inflated) {
  const std::string raw(inflated, '\0');
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(size);
  return std::string("\x89PNG\r\n\x1a\n", 8) +
         Chunk("IHDR", Be32(240) + Be32(128) + std::string{8, 0, 0, 0, 0}) + Chunk("IDAT", packed) +
         Chunk("IEND", "");
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  const fs::path dir = fs::temp_directory_path() / "zub_picture_import_bench";
  fs::create_directories(dir);
  const std::string png = Bomb(256u << 20);
  std::ofstream(dir / "bomb.png", std::ios::binary) << png;

  auto start = std::chrono::steady_clock::now();
  std::string error;
  zub::ReadPng(dir / "bomb.png", 240, 128, error);
  const double one = Seconds(std::chrono::steady_clock::now() - start);

  zub::ProjectFile project;
  project.modules = {"main.zub"};
  for (int i = 0; i < 500; ++i) project.bitmaps.push_back({"b" + std::to_string(i), "bomb.png", i + 1});
  for (int i = 0; i < 1000; ++i) project.tiles.push_back({"t" + std::to_string(i), 16, "bomb.png", i + 501});
  start = std::chrono::steady_clock::now();
  const zub::ImportResult result = zub::ImportProjectItems(project, dir / "p.zubproj");
  const double all = Seconds(std::chrono::steady_clock::now() - start);

  std::printf("PNG file of %zu bytes, pixel data for 256 MB: %s\n", png.size(), error.c_str());
  std::printf("one read:                         %8.4f s\n", one);
  std::printf("1,500 items naming it (%zu errors): %8.4f s\n", result.errors.size(), all);
  fs::remove_all(dir);
  return 0;
}
