// frmPicture: the picture editor. One tile or bitmap of the project (or any
// PNG) drawn in the calculator's four gray levels, and transparent for
// tiles: the tools on the left, the zoomed picture with its grid in the
// middle, the palette with what each level sets in the two planes, and a
// preview of the calculator's screen (both planes mixed as the display
// mixes them; for a bitmap the whole screen of each model). Save writes
// the PNG that zubc imports.
#pragma once

#include <QImage>
#include <QMainWindow>

#include "ide/gray_picture.h"
#include "ide/picture_canvas.h"
#include "ide/picture_png.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QLabel;
class QScrollArea;

namespace zub::ide {

// How the calculator shows `picture` with its top-left corner at (0, 0) of
// a screen `width` x `height`: each pixel as dark as its planes make it
// (the dark plane shown twice as long as the light one); transparent
// pixels and the screen around the picture show `under`.
QImage CalculatorView(const GrayPicture& picture, int width, int height, Level under);

class PictureWindow : public QMainWindow {
  Q_OBJECT

 public:
  // The picture in `path`, a `kind` of the project named `name` (a PNG
  // alone: its file name).
  PictureWindow(const QString& path, const PictureKind& kind, const QString& name, QWidget* parent = nullptr);

  // Reads the file; false with `error` when it cannot be read at all. A
  // picture zubc would refuse opens as the nearest one it takes, with the
  // reason shown above it, and counts as changed.
  bool load(QString& error);
  bool save();

  QString path() const { return path_; }
  const PictureKind& kind() const { return kind_; }
  const GrayPicture& picture() const { return history_.picture(); }
  bool isModified() const { return history_.modified() || fromRefused_; }
  PictureCanvas* canvas() const { return canvas_; }
  QLabel* problem() const { return problem_; }
  QLabel* preview() const { return preview_; }
  void chooseLevel(Level level);

  // The commands, as typed members.
  QAction* saveAction;
  QAction* undoAction;
  QAction* redoAction;
  QAction* copyAction;
  QAction* pasteAction;
  QAction* selectAllAction;
  QAction* flipHorizontalAction;
  QAction* flipVerticalAction;
  QAction* rotateClockwiseAction;
  QAction* rotateAntiClockwiseAction;
  QAction* shiftActions[4];  // left, right, up, down
  QAction* zoomInAction;
  QAction* zoomOutAction;
  QAction* gridAction;
  QAction* toolActions[6];  // in the order of PictureTool

 signals:
  void saved(const QString& path);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  QAction* addCommand(QToolBar* bar, const char* name, const QString& text, const QString& shortcut = {});
  // A change to the picture or its selection by a command.
  void apply(const std::function<void(GrayPicture&, PixelRect)>& change);
  void changed();
  void copy();
  void paste();
  void showPreview();
  void showTitle();

  QString path_;
  PictureKind kind_;
  QString name_;
  PictureHistory history_;
  bool fromRefused_ = false;  // opened as the nearest picture to a file zubc refuses
  PictureCanvas* canvas_;
  QScrollArea* scroll_;
  QLabel* problem_;
  QLabel* preview_;
  QLabel* where_;
  QButtonGroup* levels_;
};

}  // namespace zub::ide
