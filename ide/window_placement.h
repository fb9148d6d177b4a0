// Where new windows go: the main window's first place when nothing is
// stored, and tool windows placed beside it, always whole on the screen.
#pragma once

#include <QRect>

class QWidget;

namespace zub::ide {

// The main window's frame on first start: most of the screen's free area
// (`available`), centred, but no larger than a comfortable desktop window.
QRect FirstStartGeometry(const QRect& available);

// A window of `size` beside `anchor`: to its right when there is room on
// `available`, else to its left, else over it; always inside `available`
// (a window larger than the screen keeps its top-left corner on it).
QRect PlaceBeside(const QSize& size, const QRect& anchor, const QRect& available);

// Moves the top-level `window` beside `anchor`'s frame on the screen that
// shows `anchor`.
void ShowBeside(QWidget* window, const QWidget* anchor);

}  // namespace zub::ide
