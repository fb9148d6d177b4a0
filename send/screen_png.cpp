/*
 * Writes a Screenshot as an 8-bit grayscale PNG and reads such a picture back, both through
 * libpng. Writing encodes into a temporary file beside the target and closes it. It renames the
 * file over the target only when encoding and closing both succeeded. Reading uses libpng's
 * simplified API to convert any PNG to gray, then splits it back into dark and light pixels.
 */
#include "send/screen_png.h"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace zub::link {

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// libpng's errors come back here by longjmp: nothing of ours lives across it.
bool EncodeTo(std::FILE* f, const Screenshot& screen) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // When only the info struct failed, the write struct alone is destroyed; when both failed there
  // is nothing to free.
  if (!png || !info) {
    png_destroy_write_struct(png ? &png : nullptr, nullptr);
    return false;
  }
  std::vector<png_byte> row(std::size_t(screen.width));
  // setjmp returns nonzero only when libpng jumps back after an error in any of the writing below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(screen.width), png_uint_32(screen.height), 8, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < screen.height; ++y) {
    // Dark pixels become 0 (black) and light ones 255 (white), one byte per column.
    for (int x = 0; x < screen.width; ++x) row[std::size_t(x)] = screen.isDark(x, y) ? 0 : 255;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteScreenPng(const std::string& path, const Screenshot& screen, std::string& error) {
  namespace fs = std::filesystem;
  const std::string temporary = path + ".part" + std::to_string(::getpid());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path;
    return false;
  }
  const bool ok = EncodeTo(f, screen);
  // The close is checked as well, because buffered bytes that cannot be written may only show up
  // as fclose failing.
  const bool closed = std::fclose(f) == 0;
  std::error_code ec;
  if (ok && closed) fs::rename(temporary, path, ec);
  if (!ok || !closed || ec) {
    fs::remove(temporary, ec);
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool ReadScreenPng(const std::string& path, Screenshot& out, std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "rb"));
  if (!f) {
    error = "cannot read " + path;
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&image, f.get())) {
    error = path + " is not a PNG image";
    return false;
  }
  // Asking for PNG_FORMAT_GRAY makes libpng convert colour and other depths to one byte per pixel,
  // so PNG_IMAGE_SIZE is width times height.
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
    error = path + " is not a PNG image";
    png_image_free(&image);
    return false;
  }
  out.width = int(image.width);
  out.height = int(image.height);
  out.dark.resize(gray.size());
  // A gray value of 127 or less counts as dark, 128 and above as light.
  for (std::size_t i = 0; i < gray.size(); ++i) out.dark[i] = gray[i] < 128;
  return true;
}

}  // namespace zub::link
