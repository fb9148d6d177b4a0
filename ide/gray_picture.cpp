/*
 * Keeps a gray-level picture as one row-major vector of levels and draws on it with pixel tools,
 * each of which writes through set(), so any pixel outside the picture is dropped silently. The
 * block tools (copy, move, flip, rotate, shift) first clip their rectangle to the picture with
 * Clip() and then read from a copied piece, so no source pixel is overwritten before it is read.
 * PictureHistory wraps one picture with undo and redo stacks of whole pictures: call change()
 * before each edit, and optionally dropUnchanged() once the edit is done.
 */
#include "ide/gray_picture.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace zub::ide {

// Both corners are inclusive, hence the +1: corners (5,2) and (3,4) give {3, 2, 3, 3}.
PixelRect RectFromCorners(int ax, int ay, int bx, int by) {
  return {std::min(ax, bx), std::min(ay, by), std::abs(bx - ax) + 1, std::abs(by - ay) + 1};
}

// A negative width or height becomes 0, which gives an empty picture with no pixels.
GrayPicture::GrayPicture(int width, int height, Level fill)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      pixels_(static_cast<std::size_t>(width_ * height_), fill) {}

void GrayPicture::set(int x, int y, Level level) {
  if (contains(x, y)) pixels_[Index(x, y)] = level;
}

// Cuts rect down to its part inside the picture, with a zero width or height when nothing is left.
// For example, {-2,1,5,3} in a 4x4 picture gives right = min(3,4) and bottom = min(4,4), so the
// result is {0,1,3,3}.
PixelRect GrayPicture::Clip(PixelRect rect) const {
  const int left = std::max(rect.x, 0);
  const int top = std::max(rect.y, 0);
  const int right = std::min(rect.x + rect.width, width_);
  const int bottom = std::min(rect.y + rect.height, height_);
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// dy is kept negative so one error term serves both axes. For (0,0) to (3,1): dx=3, dy=-1,
// error=2, and the pixels drawn are (0,0), (1,0), (2,1), (3,1).
void GrayPicture::line(int x0, int y0, int x1, int y1, Level level) {
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int error = dx + dy;
  for (;;) {
    set(x0, y0, level);
    // The end point is plotted before this test, so both ends are always drawn, even when they are
    // the same pixel.
    if (x0 == x1 && y0 == y1) return;
    const int twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      x0 += sx;
    }
    if (twice <= dx) {
      error += dx;
      y0 += sy;
    }
  }
}

// Visits every pixel of rect, including those outside the picture, which set() ignores; right and
// bottom are inclusive.
void GrayPicture::rectangle(PixelRect rect, bool filled, Level level) {
  if (rect.empty()) return;
  const int right = rect.x + rect.width - 1, bottom = rect.y + rect.height - 1;
  for (int y = rect.y; y <= bottom; ++y)
    for (int x = rect.x; x <= right; ++x)
      if (filled || x == rect.x || x == right || y == rect.y || y == bottom) set(x, y, level);
}

// Uses an explicit stack rather than recursion, so a large area cannot overflow the call stack.
void GrayPicture::fill(int x, int y, Level level) {
  if (!contains(x, y)) return;
  const Level old = at(x, y);
  // Without this return the loop would never end: each newly set pixel would still equal old and
  // would be pushed again.
  if (old == level) return;
  std::vector<std::pair<int, int>> todo{{x, y}};
  while (!todo.empty()) {
    const auto [px, py] = todo.back();
    todo.pop_back();
    // Neighbours are pushed without checks; each one is tested when it is popped, so pixels
    // outside the picture or already repainted are skipped there.
    if (!contains(px, py) || at(px, py) != old) continue;
    pixels_[Index(px, py)] = level;
    todo.insert(todo.end(), {{px + 1, py}, {px - 1, py}, {px, py + 1}, {px, py - 1}});
  }
}

GrayPicture GrayPicture::copy(PixelRect rect) const {
  rect = Clip(rect);
  // The piece has the clipped size, and every one of its pixels is overwritten below, so the white
  // fill never shows.
  GrayPicture piece(rect.width, rect.height, kPixelWhite);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) piece.set(x, y, at(rect.x + x, rect.y + y));
  return piece;
}

void GrayPicture::paste(const GrayPicture& piece, int x, int y) {
  for (int py = 0; py < piece.height(); ++py)
    for (int px = 0; px < piece.width(); ++px) set(x + px, y + py, piece.at(px, py));
}

// The piece is copied before the area is cleared, so a destination that overlaps the source still
// receives the original pixels.
void GrayPicture::move(PixelRect rect, int dx, int dy, Level background) {
  const GrayPicture piece = copy(rect);
  rectangle(Clip(rect), true, background);
  const PixelRect clipped = Clip(rect);
  // The piece begins at the clipped corner, not at rect.x/rect.y, so it is pasted relative to that
  // corner.
  paste(piece, clipped.x + dx, clipped.y + dy);
}

void GrayPicture::flip(PixelRect rect, bool horizontal) {
  rect = Clip(rect);
  const GrayPicture piece = copy(rect);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x)
      set(rect.x + x, rect.y + y,
          horizontal ? piece.at(rect.width - 1 - x, y) : piece.at(x, rect.height - 1 - y));
}

bool GrayPicture::rotate(PixelRect rect, bool clockwise) {
  rect = Clip(rect);
  // The squareness test runs after clipping, so a square rect that sticks out of the picture is
  // refused.
  if (rect.width != rect.height || rect.empty()) return false;
  const GrayPicture piece = copy(rect);
  const int n = rect.width;
  // Clockwise, the left column (top to bottom) becomes the top row (right
  // to left).
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      set(rect.x + x, rect.y + y, clockwise ? piece.at(y, n - 1 - x) : piece.at(n - 1 - y, x));
  return true;
}

void GrayPicture::shift(PixelRect rect, int dx, int dy) {
  rect = Clip(rect);
  if (rect.empty()) return;
  const GrayPicture piece = copy(rect);
  for (int y = 0; y < rect.height; ++y)
    for (int x = 0; x < rect.width; ++x) {
      // The double modulo keeps negative offsets in range: x=0, dx=-1, width 4 gives (-1 + 4) % 4
      // = 3, so the leftmost column wraps to the rightmost.
      const int tx = ((x + dx) % rect.width + rect.width) % rect.width;
      const int ty = ((y + dy) % rect.height + rect.height) % rect.height;
      set(rect.x + tx, rect.y + ty, piece.at(x, y));
    }
}

bool GrayPicture::hasTransparent() const {
  return std::find(pixels_.begin(), pixels_.end(), kPixelTransparent) != pixels_.end();
}

// The picture is saved before it is changed. Beyond kMaxUndo the oldest entry is dropped, and any
// new change clears redo.
GrayPicture& PictureHistory::change() {
  undo_.push_back(picture_);
  if (undo_.size() > kMaxUndo) undo_.erase(undo_.begin());
  redo_.clear();
  return picture_;
}

void PictureHistory::dropUnchanged() {
  // Pairs with a change() at the start of a drag: if the drag left the picture as it was, the
  // saved copy is popped, so undo has no empty step.
  if (!undo_.empty() && undo_.back() == picture_) undo_.pop_back();
}

void PictureHistory::undo() {
  if (undo_.empty()) return;
  // The current picture moves onto the opposite stack, so undo followed by redo returns to the
  // same picture.
  redo_.push_back(std::move(picture_));
  picture_ = std::move(undo_.back());
  undo_.pop_back();
}

void PictureHistory::redo() {
  if (redo_.empty()) return;
  undo_.push_back(std::move(picture_));
  picture_ = std::move(redo_.back());
  redo_.pop_back();
}

// saved_ is set to the new picture, so modified() is false until the next edit, and both stacks
// are emptied.
void PictureHistory::reset(GrayPicture picture) {
  picture_ = std::move(picture);
  saved_ = picture_;
  undo_.clear();
  redo_.clear();
}

}  // namespace zub::ide
