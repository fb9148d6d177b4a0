#include "ide/picture_png.h"

#include <png.h>

#include <QFileInfo>
#include <QSaveFile>
#include <cstdlib>

#include "library/image_import.h"

namespace zub::ide {

namespace {

// The sizes zubc takes for a bitmap.
struct Size {
  int width;
  int height;
};
constexpr Size kBitmapSizes[] = {{160, 100}, {240, 128}};

// The largest picture read to make the nearest one from.
constexpr int kLargestRead = 1024;

Size NearestBitmapSize(int width, int height) {
  Size best = kBitmapSizes[0];
  for (const Size& s : kBitmapSizes)
    if (std::abs(s.width - width) + std::abs(s.height - height) <
        std::abs(best.width - width) + std::abs(best.height - height))
      best = s;
  return best;
}

QString SizeText(int width, int height) {
  return QStringLiteral("%1 x %2").arg(width).arg(height);
}

}  // namespace

std::uint8_t GrayOf(Level level) {
  switch (level) {
    case kPixelLight:
      return 170;
    case kPixelDark:
      return 85;
    case kPixelBlack:
      return 0;
    default:
      return 255;
  }
}

std::vector<std::uint8_t> PicturePngBytes(const GrayPicture& picture, const PictureKind& kind) {
  const int channels = kind.tile ? 2 : 1;
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<std::size_t>(picture.width() * picture.height() * channels));
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) {
      const Level level = picture.at(x, y);
      pixels.push_back(GrayOf(level));
      if (kind.tile) pixels.push_back(level == kPixelTransparent ? 0 : 255);
    }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(picture.width());
  png.height = static_cast<png_uint_32>(picture.height());
  png.format = kind.tile ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::vector<std::uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  bytes.resize(size);
  return bytes;
}

bool WritePicturePng(const QString& path, const GrayPicture& picture, const PictureKind& kind,
                     QString& error) {
  const std::vector<std::uint8_t> bytes = PicturePngBytes(picture, kind);
  if (bytes.empty()) {
    error = QStringLiteral("%1: the picture could not be made into a PNG").arg(path);
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !file.commit()) {
    error = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
    return false;
  }
  return true;
}

GrayPicture NewPicture(const PictureKind& kind, int width, int height) {
  if (kind.tile) return GrayPicture(kind.size, kind.size, kPixelTransparent);
  return GrayPicture(width, height, kPixelWhite);
}

PictureRead ReadPicturePng(const QString& path, const PictureKind& kind) {
  PictureRead read;
  std::string error;
  const RgbaImage image =
      ReadPng(QFileInfo(path).absoluteFilePath().toStdString(), kLargestRead, kLargestRead, error);
  if (!error.empty()) {
    read.error = QStringLiteral("%1 %2").arg(QFileInfo(path).fileName(), QString::fromStdString(error));
    return read;
  }
  read.fileWidth = image.width;
  read.fileHeight = image.height;
  const Size wanted = kind.tile ? Size{kind.size, kind.size} : NearestBitmapSize(image.width, image.height);
  read.picture = NewPicture(kind, wanted.width, wanted.height);
  const bool decoded = !image.rgba.empty();
  if (image.width != wanted.width || image.height != wanted.height) {
    const QString expected = kind.tile ? QStringLiteral("a tile of %1 needs %1 x %1").arg(kind.size)
                                       : QStringLiteral("a bitmap is 160 x 100 or 240 x 128");
    read.problem =
        QStringLiteral("The picture is %1 pixels: %2. Shown: its top-left %3 pixels%4.")
            .arg(SizeText(image.width, image.height), expected, SizeText(wanted.width, wanted.height),
                 image.width < wanted.width || image.height < wanted.height
                     ? QStringLiteral(", the rest filled")
                     : QString());
    if (!decoded) read.problem += QStringLiteral(" It is too large to read: the picture is empty.");
  }
  int transparent = 0;
  if (decoded)
    for (int y = 0; y < std::min(image.height, wanted.height); ++y)
      for (int x = 0; x < std::min(image.width, wanted.width); ++x) {
        const std::uint8_t* p = &image.rgba[static_cast<std::size_t>((y * image.width + x) * 4)];
        Level level = PixelValue(p[0], p[1], p[2], p[3]);
        if (!kind.tile && level == kPixelTransparent) {
          level = kPixelWhite;
          ++transparent;
        }
        read.picture.set(x, y, level);
      }
  if (transparent > 0) {
    if (!read.problem.isEmpty()) read.problem += ' ';
    read.problem +=
        QStringLiteral("%1 pixels are transparent, which only tiles may be: they are shown white.")
            .arg(transparent);
  }
  return read;
}

}  // namespace zub::ide
