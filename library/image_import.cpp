#include "library/image_import.h"

#include <png.h>

#include <fstream>
#include <memory>
#include <system_error>

#include "library/picture_names.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

namespace fs = std::filesystem;

// The sizes a bitmap may have: the whole 240 x 128 plane, or the part of it
// a TI-89 shows.
struct BitmapSize {
  int width;
  int height;
};
constexpr BitmapSize kBitmapSizes[] = {{240, 128}, {160, 100}};

constexpr int kTileSizes[] = {8, 16, 32};

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool ReadFile(const fs::path& path, std::size_t limit, std::string& bytes, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    error = "is a folder";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = fs::exists(path, ec) ? "cannot be read" : "no such file";
    return false;
  }
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) {
      error = "is larger than " + std::to_string(limit >> 20) + " MB";
      return false;
    }
  }
  if (in.bad()) {
    error = "cannot be read";
    return false;
  }
  return true;
}

class Importer {
 public:
  Importer(const ProjectFile& project, const fs::path& projectFile)
      : project_(project), projectFile_(projectFile), file_(projectFile.string()) {}

  ImportResult Run() {
    const std::size_t total = project_.tiles.size() + project_.bitmaps.size();
    if (total > static_cast<std::size_t>(kMaxProjectItems))
      Fail(0, "too many tiles and bitmaps (" + std::to_string(total) + "): a project holds at most " +
                  std::to_string(kMaxProjectItems));
    if (project_.bitmaps.size() > static_cast<std::size_t>(kMaxBitmaps))
      Fail(0, "too many bitmaps (" + std::to_string(project_.bitmaps.size()) + "): a project holds at most " +
                  std::to_string(kMaxBitmaps));
    if (!result_.ok()) return std::move(result_);
    for (const auto& tile : project_.tiles) Tile(tile);
    for (const auto& bitmap : project_.bitmaps) Bitmap(bitmap);
    return std::move(result_);
  }

 private:
  void Fail(long line, std::string message) { result_.errors.push_back({file_, line, std::move(message)}); }

  // The name makes labels NAME_light, NAME_dark, NAME_mask: a name of the
  // language that reads as nothing of the machine, and no other item's.
  bool Name(const std::string& kind, const std::string& name, long line) {
    if (const auto problem = PictureNameProblem(kind, name)) {
      Fail(line, *problem);
      return false;
    }
    for (const auto& [other, otherLine] : names_)
      if (EqualsIgnoreCase(other, name)) {
        Fail(line, "the name \"" + name + "\" is already the name of the item on line " +
                       std::to_string(otherLine) + ": each tile and bitmap needs a name of its own");
        return false;
      }
    names_.emplace_back(name, line);
    return true;
  }

  // The picture, `width` x `height` pixels exactly; reports and returns
  // false otherwise.
  bool Image(const std::string& what, const std::string& path, long line,
             const std::vector<BitmapSize>& sizes, RgbaImage& image) {
    if (path.empty()) {
      Fail(line, what + " has no image");
      return false;
    }
    int maxWidth = 0, maxHeight = 0;
    for (const auto& s : sizes) {
      maxWidth = std::max(maxWidth, s.width);
      maxHeight = std::max(maxHeight, s.height);
    }
    std::string error;
    image = ReadPng(ProjectRelativePath(projectFile_, path), maxWidth, maxHeight, error);
    if (!error.empty()) {
      Fail(line, "the image " + path + " of " + what + " " + error);
      return false;
    }
    for (const auto& s : sizes)
      if (image.width == s.width && image.height == s.height) return true;
    std::string expected;
    for (std::size_t i = 0; i < sizes.size(); ++i)
      expected += (i == 0 ? "" : " or ") + SizeText(sizes[i].width, sizes[i].height);
    Fail(line, "the image " + path + " is " + SizeText(image.width, image.height) + " pixels: " + what +
                   " needs " + expected);
    return false;
  }

  void Tile(const ProjectTile& tile) {
    const std::string what = "the tile " + tile.name;
    bool ok = Name("tile", tile.name, tile.line);
    bool sizeOk = false;
    for (const int s : kTileSizes) sizeOk = sizeOk || tile.size == s;
    if (!sizeOk) {
      Fail(tile.line, "the tile " + tile.name + " has size " + std::to_string(tile.size) +
                          ": a tile is 8, 16 or 32 pixels square");
      return;
    }
    RgbaImage image;
    if (!Image(what, tile.image, tile.line, {{tile.size, tile.size}}, image) || !ok) return;
    ProjectItem item;
    item.name = tile.name;
    item.kind = ItemKind::Tile;
    item.tile.name = tile.name;
    item.tile.size = tile.size;
    item.file = file_;
    item.line = tile.line;
    for (int r = 0; r < tile.size; ++r)
      for (int c = 0; c < tile.size; ++c) {
        const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((r * image.width + c) * 4)];
        item.tile.At(r, c) = PixelValue(p[0], p[1], p[2], p[3]);
      }
    result_.items.items.push_back(std::move(item));
  }

  void Bitmap(const ProjectBitmap& bitmap) {
    const std::string what = "the bitmap " + bitmap.name;
    const bool ok = Name("bitmap", bitmap.name, bitmap.line);
    RgbaImage image;
    if (!Image(what, bitmap.image, bitmap.line, {std::begin(kBitmapSizes), std::end(kBitmapSizes)}, image) ||
        !ok)
      return;
    BitmapRecord record;
    record.width = image.width;
    record.height = image.height;
    for (int r = 0; r < image.height; ++r)
      for (int c = 0; c < image.width; ++c) {
        const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((r * image.width + c) * 4)];
        const std::int16_t value = PixelValue(p[0], p[1], p[2], p[3]);
        if (value == kPixelTransparent) {
          Fail(bitmap.line, "the image " + bitmap.image + " has transparent pixels (the first at x " +
                                std::to_string(c) + ", y " + std::to_string(r) +
                                "): a bitmap covers its whole area, only tiles may be transparent");
          return;
        }
        record.At(r, c) = value;
      }
    ProjectItem item;
    item.name = bitmap.name;
    item.kind = ItemKind::Bitmap;
    item.bitmapIndex = static_cast<int>(result_.items.bitmaps.size());
    item.file = file_;
    item.line = bitmap.line;
    result_.items.bitmaps.push_back(std::move(record));
    result_.items.items.push_back(std::move(item));
  }

  const ProjectFile& project_;
  fs::path projectFile_;
  std::string file_;
  std::vector<std::pair<std::string, long>> names_;
  ImportResult result_;
};

}  // namespace

std::int16_t PixelValue(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  if (a < 128) return kPixelTransparent;
  // Luminance times 1000, 0 to 255000; four bands of 64000 each.
  const long luminance = 299L * r + 587L * g + 114L * b;
  static constexpr std::int16_t kByBand[] = {kPixelBlack, kPixelDark, kPixelLight, kPixelWhite};
  return kByBand[std::min(luminance / 64000, 3L)];
}

RgbaImage ReadPng(const fs::path& path, int maxWidth, int maxHeight, std::string& error) {
  error.clear();
  RgbaImage image;
  std::string bytes;
  if (!ReadFile(path, kMaxImageFileBytes, bytes, error)) return image;

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  // The simplified API reports errors through its return value and keeps
  // no state after png_image_free.
  struct Release {
    png_image& png;
    ~Release() { png_image_free(&png); }
  } release{png};
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    error = "is not a PNG image (" + std::string(png.message) + ")";
    return image;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  if (png.width > static_cast<png_uint_32>(maxWidth) || png.height > static_cast<png_uint_32>(maxHeight))
    return image;  // the caller reports the size
  png.format = PNG_FORMAT_RGBA;
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    error = "is a damaged PNG image (" + std::string(png.message) + ")";
    image.rgba.clear();
  }
  return image;
}

ImportResult ImportProjectItems(const ProjectFile& project, const fs::path& projectFile) {
  return Importer(project, projectFile).Run();
}

}  // namespace zub
