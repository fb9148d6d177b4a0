// Pictures for people to look at, taken on a real (virtual) X display:
// build/zubide.png, the main window with the sample project open (a
// module, the project panel with a picture, the output window after Run)
// and, beside it, the Run window playing the sample game; and
// build/zubide-writing.png, a module with an error marked as it was typed
// and the completion list open.
// build/zubide-picture.png shows the picture editor drawing a tile of
// a copy of that project beside the main window.
#include <QComboBox>
#include <QDir>
#include <QMdiArea>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/debug_controller.h"
#include "ide/file_commands.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/picture_windows.h"
#include "ide/project_commands.h"
#include "ide/project_panel.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

class ScreenshotTest : public QObject {
  Q_OBJECT

 private slots:
  void mainWindow() {
    Ide ide;
    MainWindow& window = ide.window();
    window.setGeometry(10, 30, 700, 740);
    QVERIFY(window.projectCommands().openProject(SamplesFolder() + "/SpriteGame/game.zubproj"));
    window.outputProperties().outputFolder = ide.path("out");
    ModuleWindow* module = window.currentModuleWindow();
    QVERIFY(module);
    QTreeWidget* tree = window.projectPanel()->tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Whole inside the area beside the project panel.
    module->setGeometry(4, 4, window.mdiArea()->viewport()->width() - 8, 420);

    // Run, past the title picture to the field with the hero on it.
    QVERIFY(window.buildCommands().run());
    RunWindow* run = window.buildCommands().runWindow();
    run->findChild<QComboBox*>("cboScale")->setCurrentIndex(0);  // x2
    run->setGeometry(730, 60, 540, 520);
    QVERIFY(QTest::qWaitForWindowExposed(run));
    QTRY_VERIFY_WITH_TIMEOUT(run->liveRun().waitingForKey(), 60000);
    QTest::qWait(300);
    QTest::keyClick(run, Qt::Key_Return);
    QTest::qWait(100);
    QTRY_VERIFY_WITH_TIMEOUT(run->liveRun().waitingForKey(), 60000);
    QTest::keyClick(run, Qt::Key_Right);
    QTest::qWait(500);

    // Both windows, as the display shows them.
    const QRect both = window.frameGeometry().united(run->frameGeometry());
    QImage shot = window.screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).toImage();
    if (shot.isNull()) shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    run->stop();
    const QString file = QStringLiteral(ZUB_BINARY_DIR) + "/zubide.png";
    QVERIFY(shot.save(file));

    // Something was drawn: the keywords' dark blue and the comments' green.
    bool keyword = false, comment = false;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb pixel = shot.pixel(x, y);
        keyword = keyword || pixel == qRgb(0, 0, 180);
        comment = comment || pixel == qRgb(0, 120, 0);
      }
    QVERIFY(keyword);
    QVERIFY(comment);
    // The calculator screen's four gray levels, at x2.
    const QImage screen = run->screen();
    QVERIFY(!screen.isNull());
    bool gray[4] = {};
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) gray[qGray(screen.pixel(x, y)) / 64] = true;
    QVERIFY(gray[0] && gray[1] && gray[2] && gray[3]);
    qInfo("screenshot: %s", qPrintable(file));
  }

  void pictureEditor() {
    Ide ide;
    MainWindow& window = ide.window();
    // A copy of the sample game: the picture editor may write there.
    const QDir source(SamplesFolder() + "/SpriteGame");
    QDir().mkpath(ide.path("game/art"));
    for (const char* file : {"game.zubproj", "main.zub"})
      QVERIFY(QFile::copy(source.filePath(file), ide.path("game/") + file));
    for (const QString& file : QDir(source.filePath("art")).entryList(QDir::Files))
      QVERIFY(QFile::copy(source.filePath("art/" + file), ide.path("game/art/") + file));
    window.setGeometry(10, 30, 500, 740);
    QVERIFY(window.projectCommands().openProject(ide.path("game/game.zubproj")));
    ModuleWindow* module = window.currentModuleWindow();
    QVERIFY(module);
    module->setGeometry(4, 4, 340, 420);
    QTreeWidget* tree = window.projectPanel()->tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    PictureWindow* picture = window.projectCommands().pictures().openEntry({ProjectGroup::Tiles, 0});
    QVERIFY(picture);
    picture->setGeometry(520, 30, 750, 520);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(QTest::qWaitForWindowExposed(picture));
    // A selection around the hero's head, as a user would make one.
    picture->toolActions[static_cast<int>(PictureTool::Select)]->trigger();
    picture->canvas()->setSelection({3, 0, 10, 7});
    picture->chooseLevel(kPixelDark);
    QTest::qWait(300);

    const QRect both = window.frameGeometry().united(picture->frameGeometry());
    QImage shot = window.screen()->grabWindow(0, both.x(), both.y(), both.width(), both.height()).toImage();
    QVERIFY(!shot.isNull());
    const QString file = QStringLiteral(ZUB_BINARY_DIR) + "/zubide-picture.png";
    QVERIFY(shot.save(file));
    // The zoomed tile is there: the hero's black outline, 20 screen pixels a pixel.
    const QImage canvas = picture->canvas()->grab().toImage();
    int black = 0;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) black += canvas.pixel(x, y) == qRgb(0, 0, 0);
    QVERIFY(black > 20 * 20);
    qInfo("screenshot: %s", qPrintable(file));
  }

  // Writing: a live error marked in the margin and underlined, with its
  // tool tip, and the completion list open on the next line; kept as
  // build/zubide-writing.png.
  void writing() {
    Ide ide;
    MainWindow& window = ide.window();
    window.setGeometry(10, 30, 900, 620);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QByteArray program =
        "' Guess the number: errors show as you type\r\n"
        "Procedure MAIN:\r\n"
        "  Local secret as Integer\r\n"
        "  Local guess as Integer\r\n"
        "  secret = Random(100) + 1\r\n"
        "  guess = \"fifty\"\r\n"
        "  Clear\r\n"
        "  Locate 1, 1, \"Guess: \" & guess, 1\r\n";
    WriteBytes(ide.path("guess.zub"), program);
    ModuleWindow* module = window.fileCommands().openFile(ide.path("guess.zub"));
    QVERIFY(module);
    module->setGeometry(6, 6, 640, 380);
    SourceEditor* editor = module->editor();
    QTRY_VERIFY_WITH_TIMEOUT(!editor->diagnostics().isEmpty(), 20000);
    QCOMPARE(editor->diagnostics().first().line, 6);

    // A new line, "Wa" typed and the list asked for.
    editor->setCursorPosition(editor->lines() - 1, 0);
    editor->setFocus();
    QTest::keyClicks(editor, "  Wa");
    window.action("mnuEditComplete")->trigger();
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    QTest::qWait(300);

    const QRect frame = window.frameGeometry();
    QImage shot =
        window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).toImage();
    if (shot.isNull()) shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString file = QStringLiteral(ZUB_BINARY_DIR) + "/zubide-writing.png";
    QVERIFY(shot.save(file));

    // The error marker's red and the keywords' dark blue are in the picture.
    bool marker = false, keyword = false;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QRgb pixel = shot.pixel(x, y);
        marker = marker || (qRed(pixel) > 190 && qGreen(pixel) < 70 && qBlue(pixel) < 60);
        keyword = keyword || pixel == qRgb(0, 0, 180);
      }
    QVERIFY(marker);
    QVERIFY(keyword);
    qInfo("screenshot: %s", qPrintable(file));
  }

  // A program paused at a breakpoint inside a function: the arrow and the
  // highlighted line in the editor, the Variables, Call Stack and
  // Breakpoints panels; kept as build/zubide-debug.png.
  void debugPaused() {
    Ide ide;
    MainWindow& window = ide.window();
    window.setGeometry(10, 30, 1000, 700);
    window.outputProperties().ti92p = false;
    window.outputProperties().outputFolder = ide.path("out");
    WriteBytes(ide.path("scores.zub"),
               "Type Player\r\n"
               "  name as String\r\n"
               "  points as Long\r\n"
               "EndType\r\n"
               "Public best as Player\r\n"
               "\r\n"
               "Function Bonus(level as Long, base as Long) as Long\r\n"
               "  Local extra as Long\r\n"
               "  extra = base * level\r\n"
               "  Return base + extra\r\n"
               "\r\n"
               "Procedure MAIN:\r\n"
               "  Local level as Long\r\n"
               "  best.name = \"Ada\"\r\n"
               "  best.points = 0\r\n"
               "  For level = 1 To 3\r\n"
               "    best.points = best.points + Bonus(level, 100)\r\n"
               "  Next\r\n"
               "  Locate 1, 1, best.name & \": \" & best.points, 1\r\n");
    ModuleWindow* module = window.fileCommands().openFile(ide.path("scores.zub"));
    QVERIFY(module);
    module->setGeometry(6, 6, 600, 420);
    DebugController& debug = window.debugController();
    debug.toggleBreakpoint(module, 9);
    debug.toggleBreakpoint(module, 19);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(window.buildCommands().run());
    RunWindow* run = window.buildCommands().runWindow();
    run->setGeometry(1030, 60, 420, 400);
    QTRY_VERIFY_WITH_TIMEOUT(debug.paused(), 60000);
    // The second pass: a value changed since the first stop.
    debug.runOrContinue();
    QTRY_VERIFY_WITH_TIMEOUT(!debug.paused(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(debug.paused(), 60000);
    debug.stepOverAction()->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(debug.paused() && debug.snapshot().frames[0].line == 10, 60000);
    window.activateWindow();
    QTest::qWait(300);

    QImage shot = window.screen()
                      ->grabWindow(0, window.frameGeometry().x(), window.frameGeometry().y(),
                                   window.frameGeometry().width(), window.frameGeometry().height())
                      .toImage();
    if (shot.isNull()) shot = window.grab().toImage();
    QVERIFY(!shot.isNull());
    const QString file = QStringLiteral(ZUB_BINARY_DIR) + "/zubide-debug.png";
    QVERIFY(shot.save(file));
    // The highlighted line's colour is in the picture.
    bool highlighted = false;
    for (int y = 0; y < shot.height() && !highlighted; ++y)
      for (int x = 0; x < shot.width() && !highlighted; ++x)
        highlighted = shot.pixel(x, y) == qRgb(0xFF, 0xF3, 0xA0);
    QVERIFY(highlighted);
    run->stop();
    qInfo("screenshot: %s", qPrintable(file));
  }
};

ZUB_IDE_TEST(ScreenshotTest, "screenshot")

}  // namespace zub::ide::test

#include "screenshot_test.moc"
