// A picture of the calculator as the picture editor draws it: every pixel
// one of the four gray levels or, in tiles, transparent (the values of
// translator/project_items.h), and the drawing tools that change it. No
// windowing here: the tools are checked pixel by pixel in the tests.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/project_items.h"

namespace zub::ide {

using Level = std::int16_t;  // kPixelTransparent ... kPixelBlack

// A rectangle of pixels: left, top, width and height.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// The rectangle with corners a and b (both inside it), in either order.
PixelRect RectFromCorners(int ax, int ay, int bx, int by);

class GrayPicture {
 public:
  GrayPicture() = default;
  GrayPicture(int width, int height, Level fill);

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  PixelRect bounds() const { return {0, 0, width_, height_}; }
  Level at(int x, int y) const { return pixels_[Index(x, y)]; }
  // Pixels outside the picture are left alone.
  void set(int x, int y, Level level);
  bool operator==(const GrayPicture&) const = default;

  // The pencil: one pixel.
  void plot(int x, int y, Level level) { set(x, y, level); }
  // A straight line from (x0, y0) to (x1, y1), both ends drawn
  // (Bresenham: each step goes to the pixel nearest the exact line).
  void line(int x0, int y0, int x1, int y1, Level level);
  // The rectangle's border, or all of it when `filled`.
  void rectangle(PixelRect rect, bool filled, Level level);
  // The pixels of the same level as (x, y) reached from it through their
  // four neighbours take `level`.
  void fill(int x, int y, Level level);

  // The pixels of `rect` (the part inside the picture) as a picture.
  GrayPicture copy(PixelRect rect) const;
  // Puts `piece` with its top-left pixel at (x, y); what falls outside is
  // cut off.
  void paste(const GrayPicture& piece, int x, int y);
  // Moves the pixels of `rect` by (dx, dy); the place they leave takes
  // `background`.
  void move(PixelRect rect, int dx, int dy, Level background);

  // Mirrored left to right (horizontal) or top to bottom, within `rect`.
  void flip(PixelRect rect, bool horizontal);
  // The square `rect` turned a quarter turn, clockwise or not. False (and
  // nothing changed) when `rect` is not square.
  bool rotate(PixelRect rect, bool clockwise);
  // Every pixel of `rect` shifted by one (dx, dy each -1, 0 or 1); the
  // pixels pushed out come in on the other side.
  void shift(PixelRect rect, int dx, int dy);

  // Whether any pixel is transparent.
  bool hasTransparent() const;

 private:
  std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }
  PixelRect Clip(PixelRect rect) const;

  int width_ = 0;
  int height_ = 0;
  std::vector<Level> pixels_;
};

// The picture with undo and redo: each change is kept as the picture
// before it.
class PictureHistory {
 public:
  explicit PictureHistory(GrayPicture picture = {}) : picture_(std::move(picture)) {}

  const GrayPicture& picture() const { return picture_; }
  // Call before each change; then change picture().
  GrayPicture& change();
  // The picture, to go on changing it after change() (a drag).
  GrayPicture& changing() { return picture_; }
  // Drops the last change() when it changed nothing.
  void dropUnchanged();
  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  void undo();
  void redo();
  // Whether the picture differs from the one last saved (or opened).
  bool modified() const { return picture_ != saved_; }
  void markSaved() { saved_ = picture_; }
  void reset(GrayPicture picture);

 private:
  static constexpr std::size_t kMaxUndo = 200;
  GrayPicture picture_;
  GrayPicture saved_ = picture_;
  std::vector<GrayPicture> undo_;
  std::vector<GrayPicture> redo_;
};

}  // namespace zub::ide
