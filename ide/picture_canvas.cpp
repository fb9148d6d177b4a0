#include "ide/picture_canvas.h"

#include <QMouseEvent>
#include <QPainter>

#include "ide/picture_png.h"

namespace zub::ide {

namespace {

QColor ColourOf(Level level, int x, int y) {
  if (level == kPixelTransparent)  // a checkerboard, bluish to tell it from the grays
    return ((x + y) % 2) ? QColor(200, 210, 240) : QColor(230, 235, 255);
  const int gray = GrayOf(level);
  return QColor(gray, gray, gray);
}

}  // namespace

PictureCanvas::PictureCanvas(PictureHistory& history, bool tile, QWidget* parent)
    : QWidget(parent), history_(history), tile_(tile) {
  setObjectName("picCanvas");
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void PictureCanvas::setTool(PictureTool tool) {
  tool_ = tool;
  if (tool != PictureTool::Select) setSelection({});
}

void PictureCanvas::setZoom(int zoom) {
  zoom_ = std::clamp(zoom, 1, 32);
  updateGeometry();
  resize(sizeHint());
  update();
}

void PictureCanvas::setGrid(bool shown) {
  grid_ = shown;
  update();
}

void PictureCanvas::setSelection(PixelRect rect) {
  selection_ = rect;
  update();
}

PixelRect PictureCanvas::target() const {
  return selection_.empty() ? history_.picture().bounds() : selection_;
}

QSize PictureCanvas::sizeHint() const {
  return QSize(history_.picture().width() * zoom_ + 1, history_.picture().height() * zoom_ + 1);
}

QPoint PictureCanvas::pixelAt(QPoint point) const {
  return QPoint(point.x() >= 0 ? point.x() / zoom_ : -1, point.y() >= 0 ? point.y() / zoom_ : -1);
}

void PictureCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const GrayPicture& picture = history_.picture();
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x)
      painter.fillRect(x * zoom_, y * zoom_, zoom_, zoom_, ColourOf(picture.at(x, y), x, y));
  if (grid_ && zoom_ >= 4) {
    painter.setPen(QColor(128, 160, 200, 110));
    for (int x = 0; x <= picture.width(); ++x)
      painter.drawLine(x * zoom_, 0, x * zoom_, picture.height() * zoom_);
    for (int y = 0; y <= picture.height(); ++y)
      painter.drawLine(0, y * zoom_, picture.width() * zoom_, y * zoom_);
  }
  if (!selection_.empty()) {
    QPen pen(QColor(220, 40, 40), 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(selection_.x * zoom_, selection_.y * zoom_, selection_.width * zoom_,
                     selection_.height * zoom_);
  }
}

void PictureCanvas::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton) return;
  const QPoint at = pixelAt(event->position().toPoint());
  dragLevel_ = event->button() == Qt::LeftButton ? level_ : background();
  start_ = last_ = at;
  const PixelRect s = selection_;
  moving_ = tool_ == PictureTool::Select && !s.empty() && at.x() >= s.x && at.x() < s.x + s.width &&
            at.y() >= s.y && at.y() < s.y + s.height;
  moved_ = s;
  if (tool_ == PictureTool::Select && !moving_) {
    setSelection(RectFromCorners(at.x(), at.y(), at.x(), at.y()));
    return;
  }
  if (tool_ == PictureTool::Fill) {
    history_.change().fill(at.x(), at.y(), dragLevel_);
    history_.dropUnchanged();
    emit changed();
    return;
  }
  before_ = history_.picture();
  history_.change();
  drag(at);
}

void PictureCanvas::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = pixelAt(event->position().toPoint());
  const GrayPicture& picture = history_.picture();
  emit hovered(picture.contains(at.x(), at.y()) ? at.x() : -1,
               picture.contains(at.x(), at.y()) ? at.y() : -1);
  if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)) || at == last_) return;
  if (tool_ == PictureTool::Select && !moving_) {
    const QPoint clamped(std::clamp(at.x(), 0, picture.width() - 1),
                         std::clamp(at.y(), 0, picture.height() - 1));
    setSelection(RectFromCorners(start_.x(), start_.y(), clamped.x(), clamped.y()));
    last_ = at;
    return;
  }
  if (before_) drag(at);
}

void PictureCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (!before_) return;
  drag(pixelAt(event->position().toPoint()));
  before_.reset();
  history_.dropUnchanged();
  emit changed();
}

void PictureCanvas::drag(QPoint at) {
  GrayPicture& picture = history_.changing();
  switch (tool_) {
    case PictureTool::Pencil:
      // Each move draws on from where the last one ended: no gaps.
      picture.line(last_.x(), last_.y(), at.x(), at.y(), dragLevel_);
      break;
    case PictureTool::Line:
      picture = *before_;
      picture.line(start_.x(), start_.y(), at.x(), at.y(), dragLevel_);
      break;
    case PictureTool::Rectangle:
    case PictureTool::FilledRectangle:
      picture = *before_;
      picture.rectangle(RectFromCorners(start_.x(), start_.y(), at.x(), at.y()),
                        tool_ == PictureTool::FilledRectangle, dragLevel_);
      break;
    case PictureTool::Select: {
      const int dx = at.x() - start_.x(), dy = at.y() - start_.y();
      picture = *before_;
      picture.move(moved_, dx, dy, background());
      selection_ = {moved_.x + dx, moved_.y + dy, moved_.width, moved_.height};
      break;
    }
    case PictureTool::Fill:
      break;
  }
  last_ = at;
  update();
  emit changed();
}

}  // namespace zub::ide
