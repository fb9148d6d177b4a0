// The picture editor's window: opened from the project panel, drawn with
// the mouse, saved as zubc imports it, compiled unsaved as a changed
// module is, and a PNG zubc would refuse opened with the reason.
#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "ide/build_commands.h"
#include "ide/new_project_dialog.h"
#include "ide/picture_windows.h"
#include "ide/project_commands.h"
#include "ide/project_edit_commands.h"
#include "ide/tests/ide_test_support.h"
#include "library/image_import.h"

namespace zub::ide::test {

namespace {

// The middle of a picture's pixel on the canvas.
QPoint At(PictureCanvas* canvas, int x, int y) {
  return QPoint(x * canvas->zoom() + canvas->zoom() / 2, y * canvas->zoom() + canvas->zoom() / 2);
}

void Drag(PictureCanvas* canvas, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(canvas, button, {}, At(canvas, from.x(), from.y()));
  QMouseEvent move(QEvent::MouseMove, At(canvas, to.x(), to.y()),
                   canvas->mapToGlobal(At(canvas, to.x(), to.y())), Qt::NoButton, button, {});
  QApplication::sendEvent(canvas, &move);
  QTest::mouseRelease(canvas, button, {}, At(canvas, to.x(), to.y()));
}

// A project with one 8 x 8 tile, dot, drawn by main.zub.
QString DotProject(Ide& ide) {
  QString error;
  const QString project = CreateProject({"dots", ide.path("."), true, false}, error);
  WriteBytes(ide.path("dots/main.zub"),
             "Procedure MAIN:\r\n  GrayOn\r\n  PutTile 0, 0, dot\r\n  WaitKey\r\n  GrayOff\r\n");
  return project;
}

}  // namespace

class PictureWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  void drawSaveCompile() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = DotProject(ide);
    QVERIFY(main.projectCommands().openProject(project));
    QVERIFY(main.projectCommands().edits().addNewPicture(PictureKind::Tile(8), "dot"));
    QVERIFY(main.projectCommands().save());
    QVERIFY(main.buildCommands().compile());
    const QByteArray blank = ReadBytes(ide.path("dots/dots.89z"));

    // A double click on the tile in the panel opens it.
    QTreeWidget* tree = main.projectPanel()->tree();
    QTreeWidgetItem* item = tree->topLevelItem(1)->child(0);
    tree->setCurrentItem(item);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(main.projectCommands().pictures().windows().size(), 1);
    PictureWindow* picture = main.projectCommands().pictures().windows()[0];
    QVERIFY(!picture->isModified());
    PictureCanvas* canvas = picture->canvas();

    // A black diagonal with the Line tool, then the part above it filled
    // dark (the diagonal holds the fill), then undo and redo.
    picture->toolActions[static_cast<int>(PictureTool::Line)]->trigger();
    Drag(canvas, {0, 0}, {7, 7});
    GrayPicture expected(8, 8, kPixelTransparent);
    for (int i = 0; i < 8; ++i) expected.set(i, i, kPixelBlack);
    QCOMPARE(picture->picture(), expected);
    picture->findChild<QAbstractButton*>("cmdLevelDark")->click();
    picture->toolActions[static_cast<int>(PictureTool::Fill)]->trigger();
    QTest::mouseClick(canvas, Qt::LeftButton, {}, At(canvas, 7, 0));
    const GrayPicture line = expected;
    for (int y = 0; y < 8; ++y)
      for (int x = y + 1; x < 8; ++x) expected.set(x, y, kPixelDark);
    QCOMPARE(picture->picture(), expected);
    picture->undoAction->trigger();
    QCOMPARE(picture->picture(), line);
    picture->redoAction->trigger();
    QCOMPARE(picture->picture(), expected);
    // The right button draws transparent in a tile.
    picture->toolActions[static_cast<int>(PictureTool::Pencil)]->trigger();
    QTest::mouseClick(canvas, Qt::RightButton, {}, At(canvas, 0, 0));
    expected.set(0, 0, kPixelTransparent);
    QCOMPARE(picture->picture(), expected);
    QVERIFY(picture->isModified());
    QVERIFY(picture->windowTitle().contains("*"));

    // Compiled unsaved, as a changed module is; then saved, the same program.
    QVERIFY(main.buildCommands().compile());
    const QByteArray unsaved = ReadBytes(ide.path("dots/dots.89z"));
    QVERIFY(unsaved != blank);
    QVERIFY(picture->save());
    QVERIFY(!picture->isModified());
    QVERIFY(main.buildCommands().compile());
    QCOMPARE(ReadBytes(ide.path("dots/dots.89z")), unsaved);

    // zubc reads back what was drawn.
    const ImportResult imported =
        ImportProjectItems(LoadProjectFile(project.toStdString()).project, project.toStdString());
    QVERIFY(imported.ok());
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) QCOMPARE(imported.items.items[0].tile.At(y, x), expected.at(x, y));
    // The panel's icon shows the saved picture.
    QVERIFY(!main.projectPanel()->tree()->topLevelItem(1)->child(0)->icon(0).isNull());
  }

  // Select, move, copy and paste with the mouse and the commands.
  void selectMoveCopyPaste() {
    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.projectCommands().openProject(DotProject(ide)));
    QVERIFY(main.projectCommands().edits().addNewPicture(PictureKind::Tile(8), "dot"));
    QVERIFY(main.projectCommands().save());
    PictureWindow* picture = main.projectCommands().pictures().openEntry({ProjectGroup::Tiles, 0});
    QVERIFY(picture);
    PictureCanvas* canvas = picture->canvas();
    picture->toolActions[static_cast<int>(PictureTool::FilledRectangle)]->trigger();
    Drag(canvas, {1, 1}, {2, 2});  // a 2 x 2 black square
    picture->toolActions[static_cast<int>(PictureTool::Select)]->trigger();
    Drag(canvas, {1, 1}, {2, 2});
    QCOMPARE(canvas->selection(), (PixelRect{1, 1, 2, 2}));
    Drag(canvas, {1, 1}, {4, 3});  // moved by (3, 2)
    QCOMPARE(canvas->selection(), (PixelRect{4, 3, 2, 2}));
    GrayPicture expected(8, 8, kPixelTransparent);
    expected.rectangle({4, 3, 2, 2}, true, kPixelBlack);
    QCOMPARE(picture->picture(), expected);
    picture->copyAction->trigger();
    canvas->setSelection({0, 6, 1, 1});
    picture->pasteAction->trigger();
    expected.rectangle({0, 6, 2, 2}, true, kPixelBlack);
    QCOMPARE(picture->picture(), expected);
    QCOMPARE(canvas->selection(), (PixelRect{0, 6, 2, 2}));
    picture->flipVerticalAction->trigger();  // the selection alone: still the same square
    QCOMPARE(picture->picture(), expected);
    canvas->setSelection({});
    picture->shiftActions[1]->trigger();  // the whole picture one pixel right
    GrayPicture shifted = expected;
    shifted.shift(shifted.bounds(), 1, 0);
    QCOMPARE(picture->picture(), shifted);
    AnswerMessageBox(QMessageBox::Discard);
    QVERIFY(picture->close());
  }

  // The preview mixes the planes as the display does, and a bitmap shows
  // on the screens of both models.
  void calculatorView() {
    GrayPicture picture(5, 1, kPixelWhite);
    for (Level level : {kPixelTransparent, kPixelWhite, kPixelLight, kPixelDark, kPixelBlack})
      picture.set(level, 0, level);
    const QImage onBlack = CalculatorView(picture, 6, 2, kPixelBlack);
    const int grays[] = {0, 255, 170, 85, 0, 0};
    for (int x = 0; x < 6; ++x) QCOMPARE(qGray(onBlack.pixel(x, 0)), grays[x]);
    QCOMPARE(qGray(onBlack.pixel(0, 1)), 0);
    QCOMPARE(qGray(CalculatorView(picture, 5, 1, kPixelWhite).pixel(0, 0)), 255);

    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.projectCommands().openProject(DotProject(ide)));
    QVERIFY(main.projectCommands().edits().addNewPicture(PictureKind::Bitmap(), "title", 240, 128));
    QVERIFY(main.projectCommands().save());
    PictureWindow* window = main.projectCommands().pictures().openEntry({ProjectGroup::Bitmaps, 0});
    QVERIFY(window);
    QVERIFY(!window->findChild<QAbstractButton*>("cmdLevelTransparent"));  // bitmaps have none
    const QImage preview = window->preview()->pixmap().toImage();
    QVERIFY(preview.width() >= 2 * 240 && preview.height() >= 2 * (128 + 100));
  }

  // A PNG zubc would refuse opens as the nearest picture, with the reason;
  // the file stays as it is until saved.
  void refusedPictureOpens() {
    Ide ide;
    MainWindow& main = ide.window();
    QImage odd(30, 20, QImage::Format_ARGB32);
    odd.fill(qRgb(60, 60, 60));
    QVERIFY(odd.save(ide.path("odd.png")));
    const QByteArray before = ReadBytes(ide.path("odd.png"));
    PictureWindow* window = main.projectCommands().pictures().openFile(ide.path("odd.png"));
    QVERIFY(window);
    QVERIFY(window->problem()->isVisibleTo(window));
    QVERIFY2(window->problem()->text().contains("30 x 20"), qPrintable(window->problem()->text()));
    QCOMPARE(window->picture().width(), 160);
    QCOMPARE(window->picture().at(0, 0), kPixelBlack);  // luminance 60: the darkest band
    QVERIFY(window->isModified());
    QCOMPARE(ReadBytes(ide.path("odd.png")), before);
    QString text;
    AnswerMessageBox(QMessageBox::Cancel, &text);
    QVERIFY(!window->close());
    QVERIFY(text.contains("has changed"));
    QVERIFY(window->save());
    QCOMPARE(QImage(ide.path("odd.png")).size(), QSize(160, 100));
    QVERIFY(window->close());
  }
};

ZUB_IDE_TEST(PictureWindowTest, "picture_window")

}  // namespace zub::ide::test

#include "picture_window_test.moc"
