#include "ide/picture_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

namespace zub::ide {

namespace {

// The palette: each level, and what it sets in the light and dark planes
// (and, for tiles, the mask).
struct LevelEntry {
  Level level;
  const char* name;
  const char* objectName;
  const char* planes;
};
const LevelEntry kLevels[] = {
    {kPixelWhite, "White", "cmdLevelWhite", "light 0, dark 0"},
    {kPixelLight, "Light gray", "cmdLevelLight", "light 1, dark 0"},
    {kPixelDark, "Dark gray", "cmdLevelDark", "light 0, dark 1"},
    {kPixelBlack, "Black", "cmdLevelBlack", "light 1, dark 1"},
    {kPixelTransparent, "Transparent", "cmdLevelTransparent", "mask 1: what is under shows"},
};

const char* const kToolNames[] = {"Pencil", "Line", "Rectangle", "Filled", "Fill", "Select"};
const char* const kToolObjects[] = {"actPencil", "actLine", "actRectangle",
                                    "actFilled", "actFill", "actSelect"};

// What a copy holds while the program runs (pictures of every window).
GrayPicture& Clipboard() {
  static GrayPicture clipboard;
  return clipboard;
}

QIcon Swatch(Level level) {
  QPixmap pixmap(16, 16);
  QPainter painter(&pixmap);
  if (level == kPixelTransparent) {
    for (int y = 0; y < 16; y += 4)
      for (int x = 0; x < 16; x += 4)
        painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(200, 210, 240) : QColor(230, 235, 255));
  } else {
    const int gray = GrayOf(level);
    painter.fillRect(0, 0, 16, 16, QColor(gray, gray, gray));
  }
  painter.setPen(Qt::darkGray);
  painter.drawRect(0, 0, 15, 15);
  return QIcon(pixmap);
}

QImage Scaled(const QImage& image, int scale) {
  return image.scaled(image.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

}  // namespace

QImage CalculatorView(const GrayPicture& picture, int width, int height, Level under) {
  QImage screen(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      Level level = picture.contains(x, y) ? picture.at(x, y) : under;
      if (level == kPixelTransparent) level = under;
      const bool light = level == kPixelLight || level == kPixelBlack;
      const bool dark = level == kPixelDark || level == kPixelBlack;
      // The light plane is shown a third of the time, the dark one two thirds.
      const int gray = 255 - (light ? 85 : 0) - (dark ? 170 : 0);
      screen.setPixel(x, y, qRgb(gray, gray, gray));
    }
  return screen;
}

PictureWindow::PictureWindow(const QString& path, const PictureKind& kind, const QString& name,
                             QWidget* parent)
    : QMainWindow(parent),
      path_(path),
      kind_(kind),
      name_(name),
      canvas_(new PictureCanvas(history_, kind.tile)),
      scroll_(new QScrollArea),
      problem_(new QLabel),
      preview_(new QLabel),
      where_(new QLabel),
      levels_(new QButtonGroup(this)) {
  setObjectName("frmPicture");
  setWindowFlag(Qt::Window);
  setAttribute(Qt::WA_DeleteOnClose);

  QToolBar* tools = addToolBar(QStringLiteral("Tools"));
  tools->setObjectName("tbPictureTools");
  tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::LeftToolBarArea, tools);
  auto* group = new QActionGroup(this);
  for (int i = 0; i < 6; ++i) {
    toolActions[i] = tools->addAction(QString::fromLatin1(kToolNames[i]));
    toolActions[i]->setObjectName(kToolObjects[i]);
    toolActions[i]->setCheckable(true);
    group->addAction(toolActions[i]);
    connect(toolActions[i], &QAction::triggered, this,
            [this, i] { canvas_->setTool(static_cast<PictureTool>(i)); });
  }
  toolActions[0]->setChecked(true);

  QToolBar* commands = addToolBar(QStringLiteral("Picture"));
  commands->setObjectName("tbPicture");
  commands->setToolButtonStyle(Qt::ToolButtonTextOnly);
  saveAction = addCommand(commands, "actSave", QStringLiteral("Save"), QStringLiteral("Ctrl+S"));
  commands->addSeparator();
  undoAction = addCommand(commands, "actUndo", QStringLiteral("Undo"), QStringLiteral("Ctrl+Z"));
  redoAction = addCommand(commands, "actRedo", QStringLiteral("Redo"), QStringLiteral("Ctrl+Y"));
  commands->addSeparator();
  copyAction = addCommand(commands, "actCopy", QStringLiteral("Copy"), QStringLiteral("Ctrl+C"));
  pasteAction = addCommand(commands, "actPaste", QStringLiteral("Paste"), QStringLiteral("Ctrl+V"));
  selectAllAction = addCommand(commands, "actSelectAll", QStringLiteral("All"), QStringLiteral("Ctrl+A"));
  commands->addSeparator();
  flipHorizontalAction = addCommand(commands, "actFlipH", QStringLiteral("Flip \u2194"));
  flipVerticalAction = addCommand(commands, "actFlipV", QStringLiteral("Flip \u2195"));
  rotateClockwiseAction = addCommand(commands, "actRotateCW", QStringLiteral("Turn \u21bb"));
  rotateAntiClockwiseAction = addCommand(commands, "actRotateACW", QStringLiteral("Turn \u21ba"));
  commands->addSeparator();
  const char* shiftNames[] = {"actShiftLeft", "actShiftRight", "actShiftUp", "actShiftDown"};
  const QString shiftTexts[] = {QStringLiteral("\u2190"), QStringLiteral("\u2192"), QStringLiteral("\u2191"),
                                QStringLiteral("\u2193")};
  const int shifts[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int i = 0; i < 4; ++i) {
    shiftActions[i] = addCommand(commands, shiftNames[i], shiftTexts[i]);
    shiftActions[i]->setToolTip(QStringLiteral("Shift by one pixel"));
    connect(shiftActions[i], &QAction::triggered, this, [this, dx = shifts[i][0], dy = shifts[i][1]] {
      apply([dx, dy](GrayPicture& p, PixelRect r) { p.shift(r, dx, dy); });
    });
  }
  commands->addSeparator();
  zoomInAction = addCommand(commands, "actZoomIn", QStringLiteral("Zoom +"), QStringLiteral("Ctrl++"));
  zoomOutAction = addCommand(commands, "actZoomOut", QStringLiteral("Zoom \u2212"), QStringLiteral("Ctrl+-"));
  gridAction = addCommand(commands, "actGrid", QStringLiteral("Grid"));
  gridAction->setCheckable(true);
  gridAction->setChecked(true);

  connect(saveAction, &QAction::triggered, this, &PictureWindow::save);
  connect(undoAction, &QAction::triggered, this, [this] {
    history_.undo();
    changed();
  });
  connect(redoAction, &QAction::triggered, this, [this] {
    history_.redo();
    changed();
  });
  connect(copyAction, &QAction::triggered, this, &PictureWindow::copy);
  connect(pasteAction, &QAction::triggered, this, &PictureWindow::paste);
  connect(selectAllAction, &QAction::triggered, this, [this] {
    toolActions[static_cast<int>(PictureTool::Select)]->trigger();
    canvas_->setSelection(history_.picture().bounds());
  });
  connect(flipHorizontalAction, &QAction::triggered, this,
          [this] { apply([](GrayPicture& p, PixelRect r) { p.flip(r, true); }); });
  connect(flipVerticalAction, &QAction::triggered, this,
          [this] { apply([](GrayPicture& p, PixelRect r) { p.flip(r, false); }); });
  auto turn = [this](bool clockwise) {
    if (canvas_->target().width != canvas_->target().height) {
      statusBar()->showMessage(QStringLiteral("Only a square turns: select a square part of the picture"),
                               5000);
      return;
    }
    apply([clockwise](GrayPicture& p, PixelRect r) { p.rotate(r, clockwise); });
  };
  connect(rotateClockwiseAction, &QAction::triggered, this, [turn] { turn(true); });
  connect(rotateAntiClockwiseAction, &QAction::triggered, this, [turn] { turn(false); });
  connect(zoomInAction, &QAction::triggered, this, [this] { canvas_->setZoom(canvas_->zoom() + 2); });
  connect(zoomOutAction, &QAction::triggered, this, [this] { canvas_->setZoom(canvas_->zoom() - 2); });
  connect(gridAction, &QAction::toggled, canvas_, &PictureCanvas::setGrid);
  connect(canvas_, &PictureCanvas::changed, this, &PictureWindow::changed);
  connect(canvas_, &PictureCanvas::hovered, this, [this](int x, int y) {
    where_->setText(x < 0 ? QString() : QStringLiteral("x %1, y %2").arg(x).arg(y));
  });

  // The palette.
  auto* palette = new QWidget;
  auto* paletteLayout = new QGridLayout(palette);
  paletteLayout->setContentsMargins(4, 4, 4, 4);
  int row = 0;
  for (const LevelEntry& entry : kLevels) {
    if (entry.level == kPixelTransparent && !kind.tile) continue;
    auto* button = new QRadioButton(QString::fromLatin1(entry.name));
    button->setObjectName(entry.objectName);
    button->setIcon(Swatch(entry.level));
    levels_->addButton(button, entry.level);
    paletteLayout->addWidget(button, row, 0);
    auto* planes = new QLabel(QString::fromLatin1(entry.planes));
    planes->setStyleSheet(QStringLiteral("color: #555"));
    paletteLayout->addWidget(planes, row++, 1);
  }
  levels_->button(kPixelBlack)->setChecked(true);
  connect(levels_, &QButtonGroup::idClicked, this,
          [this](int id) { canvas_->setLevel(static_cast<Level>(id)); });
  auto* hint = new QLabel(QStringLiteral("Left button: the level chosen; right button: %1.")
                              .arg(kind.tile ? QStringLiteral("transparent") : QStringLiteral("white")));
  hint->setWordWrap(true);
  paletteLayout->addWidget(hint, row, 0, 1, 2);

  problem_->setObjectName("lblPictureProblem");
  problem_->setWordWrap(true);
  problem_->setStyleSheet(QStringLiteral("background: #fff3cd; color: #5c4400; padding: 4px;"));
  problem_->hide();
  preview_->setObjectName("imgCalcPreview");
  preview_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  scroll_->setWidget(canvas_);
  scroll_->setBackgroundRole(QPalette::Mid);
  auto* side = new QVBoxLayout;
  side->addWidget(new QLabel(QStringLiteral("<b>Levels</b>")));
  side->addWidget(palette);
  side->addWidget(new QLabel(QStringLiteral("<b>On the calculator</b>")));
  side->addWidget(preview_);
  side->addStretch();
  auto* body = new QWidget;
  auto* columns = new QHBoxLayout;
  columns->addWidget(scroll_, 1);
  columns->addLayout(side);
  auto* layout = new QVBoxLayout(body);
  layout->addWidget(problem_);
  layout->addLayout(columns, 1);
  setCentralWidget(body);
  statusBar()->addPermanentWidget(where_);
  if (kind.tile)
    canvas_->setZoom(kind.size <= 8 ? 32 : kind.size <= 16 ? 18 : 12);
  else
    canvas_->setZoom(4);
  // The whole picture in sight where the screen allows.
  scroll_->setMinimumSize(std::min(canvas_->sizeHint().width() + 4, 980),
                          std::min(canvas_->sizeHint().height() + 4, 560));
}

QAction* PictureWindow::addCommand(QToolBar* bar, const char* name, const QString& text,
                                   const QString& shortcut) {
  QAction* action = bar->addAction(text);
  action->setObjectName(name);
  if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut));
  return action;
}

bool PictureWindow::load(QString& error) {
  const PictureRead read = ReadPicturePng(path_, kind_);
  if (!read.error.isEmpty()) {
    error = read.error;
    return false;
  }
  history_.reset(read.picture);
  fromRefused_ = !read.problem.isEmpty();
  problem_->setText(QStringLiteral("zubc would not take %1 as it is. %2 Saving writes the picture shown.")
                        .arg(QFileInfo(path_).fileName(), read.problem));
  problem_->setVisible(fromRefused_);
  canvas_->setZoom(canvas_->zoom());
  changed();
  return true;
}

bool PictureWindow::save() {
  QString error;
  if (!WritePicturePng(path_, history_.picture(), kind_, error)) {
    QMessageBox::warning(this, QStringLiteral("Save"), error);
    return false;
  }
  history_.markSaved();
  fromRefused_ = false;
  problem_->hide();
  showTitle();
  statusBar()->showMessage(QStringLiteral("Saved %1").arg(path_), 5000);
  emit saved(path_);
  return true;
}

void PictureWindow::chooseLevel(Level level) {
  if (QAbstractButton* button = levels_->button(level)) button->setChecked(true);
  canvas_->setLevel(level);
}

void PictureWindow::apply(const std::function<void(GrayPicture&, PixelRect)>& change) {
  change(history_.change(), canvas_->target());
  history_.dropUnchanged();
  changed();
}

void PictureWindow::copy() {
  Clipboard() = history_.picture().copy(canvas_->target());
  QApplication::clipboard()->setImage(
      CalculatorView(Clipboard(), Clipboard().width(), Clipboard().height(), kPixelWhite));
}

// The copy goes to the selection's top-left corner (without one, the
// picture's) and becomes the selection, to be moved.
void PictureWindow::paste() {
  const GrayPicture& piece = Clipboard();
  if (piece.width() == 0) return;
  const PixelRect at = canvas_->selection();
  GrayPicture pasted = piece;
  if (!kind_.tile)  // a bitmap has no transparent pixels
    for (int y = 0; y < pasted.height(); ++y)
      for (int x = 0; x < pasted.width(); ++x)
        if (pasted.at(x, y) == kPixelTransparent) pasted.set(x, y, kPixelWhite);
  history_.change().paste(pasted, at.x, at.y);
  history_.dropUnchanged();
  toolActions[static_cast<int>(PictureTool::Select)]->setChecked(true);
  canvas_->setTool(PictureTool::Select);
  canvas_->setSelection({at.x, at.y, piece.width(), piece.height()});
  changed();
}

void PictureWindow::changed() {
  canvas_->update();
  undoAction->setEnabled(history_.canUndo());
  redoAction->setEnabled(history_.canRedo());
  showPreview();
  showTitle();
}

void PictureWindow::showPreview() {
  const GrayPicture& picture = history_.picture();
  if (kind_.tile) {
    // The tile as drawn on white and on black: its transparent pixels show
    // what is under them.
    const int n = picture.width();
    QImage both(3 * n + 8, n + 8, QImage::Format_RGB32);
    both.fill(qRgb(255, 255, 255));
    QPainter painter(&both);
    painter.drawImage(2, 4, CalculatorView(picture, n + 2, n, kPixelWhite));
    painter.fillRect(2 * n - 2, 0, n + 10, n + 8, Qt::black);
    painter.drawImage(2 * n + 2, 4, CalculatorView(picture, n, n, kPixelBlack));
    painter.end();
    preview_->setPixmap(QPixmap::fromImage(Scaled(both, n <= 16 ? 4 : 2)));
    preview_->setToolTip(
        QStringLiteral("The tile drawn on white and on black, 1 pixel as %1").arg(n <= 16 ? 4 : 2));
    return;
  }
  // A bitmap: the whole screen of each model, each showing what fits.
  const QImage ti89 = CalculatorView(picture, 160, 100, kPixelWhite);
  const QImage ti92 = CalculatorView(picture, 240, 128, kPixelWhite);
  QImage both(240 + 8, 100 + 128 + 40, QImage::Format_RGB32);
  both.fill(palette().window().color().rgb());
  QPainter painter(&both);
  painter.setPen(Qt::black);
  painter.drawText(4, 11, QStringLiteral("TI-89"));
  painter.drawRect(3, 15, 161, 101);
  painter.drawImage(4, 16, ti89);
  painter.drawText(4, 100 + 33, QStringLiteral("TI-92 Plus"));
  painter.drawRect(3, 100 + 37, 241, 129);
  painter.drawImage(4, 100 + 38, ti92);
  painter.end();
  preview_->setPixmap(QPixmap::fromImage(Scaled(both, 2)));
  preview_->setToolTip(QStringLiteral("Both screens, 1 pixel as 2"));
}

void PictureWindow::showTitle() {
  const QString what = kind_.tile
                           ? QStringLiteral("tile %1 x %1").arg(kind_.size)
                           : QStringLiteral("bitmap %1 x %2").arg(picture().width()).arg(picture().height());
  setWindowTitle(
      QStringLiteral("%1 (%2)%3 - %4")
          .arg(name_, what, isModified() ? QStringLiteral(" *") : QString(), QFileInfo(path_).fileName()));
}

void PictureWindow::closeEvent(QCloseEvent* event) {
  if (isModified()) {
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Close"),
        QStringLiteral("The picture %1 has changed since it was last saved.\nSave the changes?").arg(name_),
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
    box.setObjectName("msgPictureUnsaved");
    box.setDefaultButton(QMessageBox::Save);
    const int answer = box.exec();
    if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
      event->ignore();
      return;
    }
  }
  event->accept();
}

}  // namespace zub::ide
