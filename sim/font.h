// Bitmap fonts for DrawStr, read from X11 PCF files (optionally gzip
// compressed) such as those of the Debian package xfonts-base.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace zub::sim {

struct Glyph {
  bool present = false;
  int left = 0;                      // columns from the pen position to the first bitmap column
  int ascent = 0;                    // rows above the baseline
  int width = 0;                     // bitmap columns
  int height = 0;                    // bitmap rows
  std::vector<std::uint8_t> pixels;  // width * height, row by row, 1 = ink
  bool ink(int x, int y) const { return pixels[std::size_t(y) * width + x] != 0; }
};

class BitmapFont {
 public:
  // Reads the font; false and a reason when the file is missing or malformed.
  bool load(const std::string& path, std::string& error);
  // Parses PCF bytes (already decompressed).
  bool parse(std::span<const std::uint8_t> pcf, std::string& error);

  bool loaded() const { return loaded_; }
  int ascent() const { return ascent_; }
  // The glyph of a Latin-1 character code (missing glyphs are not present).
  const Glyph& glyph(std::uint8_t code) const { return glyphs_[code]; }

 private:
  bool loaded_ = false;
  int ascent_ = 0;
  std::array<Glyph, 256> glyphs_{};
};

}  // namespace zub::sim
