// The picture editor's files: PNG as zubc imports it. A picture is written
// with each level as a gray in its luminance band (white 255, light 170,
// dark 85, black 0) and transparent as alpha 0, the same bytes every time
// for the same pixels. Reading takes any PNG; one zubc would refuse (its
// size, or a bitmap's transparent pixels) comes with the reason and the
// nearest picture that zubc would take.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

#include "ide/gray_picture.h"

namespace zub::ide {

// What a picture of the project is: a tile of `size` pixels square, or a
// bitmap (160 x 100 or 240 x 128).
struct PictureKind {
  bool tile = false;
  int size = 16;  // tiles only
  static PictureKind Tile(int size) { return {true, size}; }
  static PictureKind Bitmap() { return {false, 0}; }
};

// The gray written for a level (transparent: white with alpha 0).
std::uint8_t GrayOf(Level level);

// The PNG file's bytes: gray and alpha for tiles, gray alone for bitmaps.
std::vector<std::uint8_t> PicturePngBytes(const GrayPicture& picture, const PictureKind& kind);

// Writes the PNG through a temporary file that then replaces `path`.
bool WritePicturePng(const QString& path, const GrayPicture& picture, const PictureKind& kind,
                     QString& error);

struct PictureRead {
  GrayPicture picture;  // as zubc reads it, or the nearest it would take
  QString problem;      // empty when zubc takes the file as it is
  QString error;        // the file cannot be read at all (no picture)
  int fileWidth = 0;    // the size of the file's picture
  int fileHeight = 0;
};

// Reads the PNG at `path` as a picture of `kind`.
PictureRead ReadPicturePng(const QString& path, const PictureKind& kind);

// A new picture of `kind`: a tile all transparent, a bitmap all white
// (`width` x `height`: 160 x 100 or 240 x 128).
GrayPicture NewPicture(const PictureKind& kind, int width = 0, int height = 0);

}  // namespace zub::ide
