// The pictures of a project: tiles (square sprites drawn with PutTile) and
// bitmaps (pictures drawn with DrawBitmap), as the compiler reads them.
// Each item's pixels are values 0 to 4:
//   0 transparent (tiles only: sets the mask bit)
//   1 white (no bit), 2 light gray (light-plane bit), 3 dark gray
//   (dark-plane bit), 4 black (both plane bits).
// The compilation writes every item's data into the data section under the
// labels NAME_light, NAME_dark and, for tiles, NAME_mask.
#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

inline constexpr int kMaxProjectItems = 1500;  // tiles and bitmaps together
inline constexpr int kMaxBitmaps = 500;

inline constexpr int kTileMaxSize = 32;
inline constexpr int kBitmapMaxWidth = 240;
inline constexpr int kBitmapMaxHeight = 128;

inline constexpr std::int16_t kPixelTransparent = 0;
inline constexpr std::int16_t kPixelWhite = 1;
inline constexpr std::int16_t kPixelLight = 2;
inline constexpr std::int16_t kPixelDark = 3;
inline constexpr std::int16_t kPixelBlack = 4;

// A square tile; only its top-left size x size pixels are used.
struct TileRecord {
  std::string name;
  int size = 0;  // 8, 16 or 32
  std::array<std::int16_t, kTileMaxSize * kTileMaxSize> pixels{};

  // Row r, column c, both counted from 0.
  std::int16_t& At(int r, int c) { return pixels[static_cast<std::size_t>(r * kTileMaxSize + c)]; }
  std::int16_t At(int r, int c) const { return pixels[static_cast<std::size_t>(r * kTileMaxSize + c)]; }
};

// A picture of width x height pixels, kept column by column.
struct BitmapRecord {
  int width = 0;   // 240 or 160
  int height = 0;  // 128 or 100
  std::vector<std::int16_t> pixels =
      std::vector<std::int16_t>(kBitmapMaxWidth * kBitmapMaxHeight, kPixelWhite);

  // Row r, column c, both counted from 0.
  std::int16_t& At(int r, int c) { return pixels[static_cast<std::size_t>(c * kBitmapMaxHeight + r)]; }
  std::int16_t At(int r, int c) const { return pixels[static_cast<std::size_t>(c * kBitmapMaxHeight + r)]; }
};

enum class ItemKind { Tile, Bitmap };

struct ProjectItem {
  std::string name;  // prefix of the data labels
  ItemKind kind = ItemKind::Tile;
  TileRecord tile;      // kind Tile
  int bitmapIndex = 0;  // kind Bitmap: index into ProjectItems::bitmaps
  // Where the item is defined, for messages: the project file and the
  // line of its table there (empty and 0 for items made in memory).
  std::string file;
  long line = 0;
};

// The item table (at most kMaxProjectItems entries) and the bitmap table
// (at most kMaxBitmaps) that bitmap items refer to.
struct ProjectItems {
  std::vector<ProjectItem> items;
  std::vector<BitmapRecord> bitmaps;

  // The first item of that kind whose name is `name`, ignoring case as all
  // names of a program do, or nullptr.
  const ProjectItem* Find(std::string_view name, ItemKind kind) const {
    const auto same = [](std::string_view a, std::string_view b) {
      return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
      });
    };
    for (const auto& item : items)
      if (item.kind == kind && same(item.name, name)) return &item;
    return nullptr;
  }
  const BitmapRecord& BitmapOf(const ProjectItem& item) const {
    return bitmaps[static_cast<std::size_t>(item.bitmapIndex)];
  }
};

}  // namespace zub
