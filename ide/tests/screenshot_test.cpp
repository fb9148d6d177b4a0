// A picture of the main window with the sample project open (a module, the
// project panel with a picture, the output window after Run) and, beside
// it, the Run window playing the sample game; taken on a real (virtual) X
// display and kept as build/zubide.png for people to look at. A second
// picture, build/zubide-picture.png, shows the picture editor drawing a
// tile of a copy of that project beside the main window.
#include <QComboBox>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/picture_windows.h"
#include "ide/project_commands.h"
#include "ide/project_panel.h"
#include "ide/run_window.h"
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
    module->setGeometry(6, 6, 480, 420);
    QTreeWidget* tree = window.projectPanel()->tree();
    tree->setCurrentItem(tree->topLevelItem(1)->child(0));
    QVERIFY(QTest::qWaitForWindowExposed(&window));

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
};

ZUB_IDE_TEST(ScreenshotTest, "screenshot")

}  // namespace zub::ide::test

#include "screenshot_test.moc"
