// The drawing area of the picture editor: the picture zoomed, with a pixel
// grid, and the tools worked with the mouse (left button: the chosen
// level; right button: white, or transparent in a tile). The pixels
// themselves change in GrayPicture; this widget only turns mouse moves into
// tool calls.
#pragma once

#include <QWidget>
#include <optional>

#include "ide/gray_picture.h"

namespace zub::ide {

enum class PictureTool { Pencil, Line, Rectangle, FilledRectangle, Fill, Select };

class PictureCanvas : public QWidget {
  Q_OBJECT

 public:
  PictureCanvas(PictureHistory& history, bool tile, QWidget* parent = nullptr);

  void setTool(PictureTool tool);
  PictureTool tool() const { return tool_; }
  void setLevel(Level level) { level_ = level; }
  Level level() const { return level_; }
  // Pixels on the screen per pixel of the picture (1 to 32).
  void setZoom(int zoom);
  int zoom() const { return zoom_; }
  void setGrid(bool shown);
  bool grid() const { return grid_; }

  // The selection (empty: none); flips, rotations, shifts and copies work
  // on it, else on the whole picture.
  PixelRect selection() const { return selection_; }
  void setSelection(PixelRect rect);
  PixelRect target() const;

  // The picture's pixel under a point of the widget.
  QPoint pixelAt(QPoint point) const;
  QSize sizeHint() const override;

 signals:
  // The picture changed (a stroke, a line, a move...).
  void changed();
  // The pointer is over a pixel (-1, -1: outside).
  void hovered(int x, int y);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  Level background() const { return tile_ ? kPixelTransparent : kPixelWhite; }
  // The drag from `start_` to `at`, drawn on the picture the drag began with.
  void drag(QPoint at);

  PictureHistory& history_;
  bool tile_;
  PictureTool tool_ = PictureTool::Pencil;
  Level level_ = kPixelBlack;
  int zoom_ = 12;
  bool grid_ = true;
  PixelRect selection_;

  // The drag under way.
  std::optional<GrayPicture> before_;  // the picture when it began
  QPoint start_;
  QPoint last_;
  Level dragLevel_ = kPixelBlack;
  bool moving_ = false;  // moving the selection rather than drawing one
  PixelRect moved_;      // the selection when the move began
};

}  // namespace zub::ide
