#include "ide/window_placement.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace zub::ide {

namespace {

// Moves `rect` inside `area` as far as it fits, its top-left corner first.
QRect Inside(QRect rect, const QRect& area) {
  if (rect.right() > area.right()) rect.moveRight(area.right());
  if (rect.bottom() > area.bottom()) rect.moveBottom(area.bottom());
  if (rect.left() < area.left()) rect.moveLeft(area.left());
  if (rect.top() < area.top()) rect.moveTop(area.top());
  return rect;
}

constexpr int kLargestWidth = 1400;
constexpr int kLargestHeight = 1000;

}  // namespace

QRect FirstStartGeometry(const QRect& available) {
  const int width = std::min(available.width() * 4 / 5, kLargestWidth);
  const int height = std::min(available.height() * 17 / 20, kLargestHeight);
  QRect frame(0, 0, width, height);
  frame.moveCenter(available.center());
  return frame;
}

QRect PlaceBeside(const QSize& size, const QRect& anchor, const QRect& available) {
  QRect rect(QPoint(0, 0), size);
  rect.moveTop(anchor.top());
  if (anchor.right() + 1 + size.width() <= available.right() + 1)
    rect.moveLeft(anchor.right() + 1);
  else if (anchor.left() - size.width() >= available.left())
    rect.moveRight(anchor.left() - 1);
  else
    rect.moveLeft(anchor.right() + 1 - size.width());
  return Inside(rect, available);
}

void ShowBeside(QWidget* window, const QWidget* anchor) {
  const QScreen* screen = anchor->screen();
  if (!screen) return;
  // The frame adds the title bar and borders to the window's own size.
  const QSize frameExtra = window->frameGeometry().size() - window->geometry().size();
  const QRect available = screen->availableGeometry();
  window->resize(window->size().boundedTo(available.size() - frameExtra));
  const QRect frame = PlaceBeside(window->size() + frameExtra, anchor->frameGeometry(), available);
  window->move(frame.topLeft());
}

}  // namespace zub::ide
