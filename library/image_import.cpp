#include "library/image_import.h"

#include <png.h>
#include <zlib.h>

#include <map>
#include <memory>
#include <system_error>

#include "library/picture_names.h"
#include "translator/input_file.h"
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

// The largest picture any item takes.
constexpr BitmapSize kLargestPicture = {240, 128};

std::string SizeText(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool ReadFile(const fs::path& path, std::size_t limit, std::string& bytes, std::string& error) {
  InputFile file = ReadInputFile(path, limit);
  switch (file.problem) {
    case InputProblem::kNone:
      bytes = std::move(file.bytes);
      return true;
    case InputProblem::kMissing:
      error = "no such file";
      break;
    case InputProblem::kFolder:
      error = "is a folder";
      break;
    case InputProblem::kNotRegular:
      error = "is " + file.kind + ", not an image file";
      break;
    case InputProblem::kUnreadable:
      error = "cannot be read";
      break;
    case InputProblem::kTooLarge:
      error = "is larger than " + std::to_string(limit >> 20) + " MB";
      break;
  }
  return false;
}

std::uint32_t Be32(const std::string& bytes, std::size_t at) {
  return (std::uint32_t(std::uint8_t(bytes[at])) << 24) | (std::uint32_t(std::uint8_t(bytes[at + 1])) << 16) |
         (std::uint32_t(std::uint8_t(bytes[at + 2])) << 8) | std::uint32_t(std::uint8_t(bytes[at + 3]));
}

// The bytes of filtered pixel rows that a PNG of this header holds: a
// filter byte and the row's packed samples for every row, of each of the
// seven passes when it is interlaced (Adam7).
std::uint64_t RawDataSize(std::uint32_t width, std::uint32_t height, int bitDepth, int colourType,
                          bool interlaced) {
  int channels = 1;
  if (colourType == 2) channels = 3;
  if (colourType == 4) channels = 2;
  if (colourType == 6) channels = 4;
  const std::uint64_t bitsPerPixel =
      static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(bitDepth);
  auto rows = [&](std::uint64_t w, std::uint64_t h) -> std::uint64_t {
    if (w == 0 || h == 0) return 0;
    return h * (1 + (w * bitsPerPixel + 7) / 8);
  };
  if (!interlaced) return rows(width, height);
  struct Pass {
    std::uint32_t x, y, dx, dy;
  };
  constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                             {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  std::uint64_t total = 0;
  for (const Pass& p : kAdam7) {
    const std::uint64_t w = width > p.x ? (width - p.x + p.dx - 1) / p.dx : 0;
    const std::uint64_t h = height > p.y ? (height - p.y + p.dy - 1) / p.dy : 0;
    total += rows(w, h);
  }
  return total;
}

// Whether the compressed pixel data (the IDAT chunks, in order) inflates to
// no more than the picture's rows can hold. It is inflated only that far:
// a small file whose data would inflate to gigabytes is refused at once,
// where a reader that takes it all would spend seconds on it.
// PNG := 8-byte signature, then chunks: length (4, big-endian), type (4),
//        data (length), CRC (4); IHDR first: width, height (4 each),
//        bit depth, colour type, compression, filter, interlace (1 each).
bool PixelDataFits(const std::string& bytes) {
  constexpr std::size_t kSignature = 8;
  if (bytes.size() < kSignature + 8 + 13 || bytes.compare(kSignature + 4, 4, "IHDR") != 0) return true;
  const std::size_t ihdr = kSignature + 8;
  const std::uint64_t expected =
      RawDataSize(Be32(bytes, ihdr), Be32(bytes, ihdr + 4), std::uint8_t(bytes[ihdr + 8]),
                  std::uint8_t(bytes[ihdr + 9]), bytes[ihdr + 12] != 0);
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return true;
  struct End {
    z_stream& z;
    ~End() { inflateEnd(&z); }
  } end{z};
  std::uint64_t produced = 0;
  unsigned char out[65536];
  for (std::size_t at = kSignature; at + 12 <= bytes.size();) {
    const std::uint32_t length = Be32(bytes, at);
    if (length > bytes.size() - at - 12) return true;  // a damaged file: the PNG reader says how
    if (bytes.compare(at + 4, 4, "IDAT") == 0) {
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + at + 8));
      z.avail_in = length;
      do {
        z.next_out = out;
        z.avail_out = sizeof out;
        const int status = inflate(&z, Z_NO_FLUSH);
        produced += sizeof out - z.avail_out;
        if (produced > expected) return false;
        if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) return true;
        if (status == Z_BUF_ERROR && z.avail_out != 0) break;
      } while (z.avail_in > 0 || z.avail_out == 0);
    }
    at += 12 + length;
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
    const Decoded& decoded = Read(path);
    const std::string& error = decoded.error;
    image = decoded.image;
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

  // A picture file as read and decoded: each file is read once however
  // many items name it, to the largest size any item may have (the caller
  // checks the size its item needs).
  struct Decoded {
    RgbaImage image;
    std::string error;
  };
  const Decoded& Read(const std::string& path) {
    std::error_code ec;
    fs::path file = ProjectRelativePath(projectFile_, path);
    const std::string key = fs::absolute(file, ec).lexically_normal().string();
    auto found = decoded_.find(key);
    if (found == decoded_.end()) {
      Decoded decoded;
      decoded.image = ReadPng(file, kLargestPicture.width, kLargestPicture.height, decoded.error);
      found = decoded_.emplace(key, std::move(decoded)).first;
    }
    return found->second;
  }

  std::map<std::string, Decoded> decoded_;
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
  if (bytes.empty()) {
    error = "is an empty file, not a PNG image";
    return image;
  }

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
  if (!PixelDataFits(bytes)) {
    error = "is a damaged PNG image (its pixel data is longer than a " + SizeText(image.width, image.height) +
            " picture holds)";
    return image;
  }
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
