// What a new user sees first: a main window that takes a good part of the
// screen, module windows inside it, a toolbar with icons that fits, menus
// that work from the keyboard, and the status bar telling what happened.
#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "ide/app_icons.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"
#include "ide/window_placement.h"

namespace zub::ide::test {

namespace {

constexpr int kWait = 60000;  // ms

// The toolbar's overflow button, shown when buttons do not fit.
bool ToolBarOverflows(QToolBar* bar) {
  for (auto* button : bar->findChildren<QToolButton*>())
    if (button->objectName() == "qt_toolbar_ext_button" && button->isVisible()) return true;
  return false;
}

}  // namespace

class FirstScreenTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // Without stored settings: most of the screen, the module window and the
  // whole toolbar inside it, every button with an icon.
  void firstStart() {
    Ide ide;
    MainWindow& window = ide.window();
    const QRect screen = window.screen()->availableGeometry();
    QVERIFY2(window.width() >= screen.width() * 7 / 10 && window.height() >= screen.height() * 7 / 10,
             qPrintable(QString("%1x%2 on %3x%4")
                            .arg(window.width())
                            .arg(window.height())
                            .arg(screen.width())
                            .arg(screen.height())));
    QVERIFY(screen.contains(window.frameGeometry()));

    ModuleWindow* module = window.fileCommands().newModule();
    QTest::qWait(0);
    QVERIFY2(window.mdiArea()->viewport()->rect().contains(module->geometry()),
             qPrintable(QString("%1x%2").arg(module->width()).arg(module->height())));

    QVERIFY(!ToolBarOverflows(window.toolBar()));
    for (QAction* action : window.toolBar()->actions())
      if (!action->isSeparator()) QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));

    // A narrow window keeps every button, as icons alone.
    window.resize(420, 400);
    QTest::qWait(0);
    QVERIFY(!ToolBarOverflows(window.toolBar()));
    QCOMPARE(window.toolBar()->toolButtonStyle(), Qt::ToolButtonIconOnly);
  }

  // The program's own icons are drawn (the SVG support is there).
  void ownIconsDraw() {
    for (const char* name : {"document-new", "document-open", "document-save", "edit-cut", "edit-copy",
                             "edit-paste", "edit-find", "edit-undo", "edit-redo", "run-build",
                             "media-playback-start", "help-contents", "go-previous", "go-next"}) {
      const QImage image = OwnIcon(name).pixmap(24, 24).toImage();
      QVERIFY2(!image.isNull(), name);
      int drawn = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) drawn += qAlpha(image.pixel(x, y)) > 0;
      QVERIFY2(drawn > 20, name);
    }
    QVERIFY(OwnIcon("no-such-icon").isNull());
  }

  // Separators are lines without text: no stray "-" in any style.
  void separatorsHaveNoText() {
    Ide ide;
    int separators = 0;
    for (QMenu* menu : ide.window().menuBar()->findChildren<QMenu*>())
      for (QAction* action : menu->actions()) {
        QVERIFY2(action->text() != "-", qPrintable(action->objectName()));
        if (action->isSeparator()) {
          ++separators;
          QVERIFY2(action->text().isEmpty(), qPrintable(action->objectName()));
        }
      }
    QVERIFY(separators >= 5);
    QVERIFY(ide.window().action("mnuFileBar3")->isSeparator());
  }

  // Ctrl+W closes the current module window, with several open.
  void ctrlWCloses() {
    Ide ide;
    MainWindow& window = ide.window();
    ModuleWindow* first = window.fileCommands().newModule();
    ModuleWindow* second = window.fileCommands().newModule();
    QPointer<ModuleWindow> closing = second;
    first->markUnmodified();
    second->markUnmodified();
    QCOMPARE(window.currentModuleWindow(), second);
    QTest::keyClick(second->editor(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(!closing);
    QCOMPARE(window.moduleWindows().size(), 1);
    QTest::keyClick(first->editor(), Qt::Key_W, Qt::ControlModifier);
    QTRY_VERIFY(window.moduleWindows().isEmpty());
  }

  // Keywords corrected on opening: the status bar says how many, the
  // window counts as changed, and Undo gives the file's text back.
  void correctionOnOpenIsTold() {
    Ide ide;
    MainWindow& window = ide.window();
    const QByteArray text = "procedure main:\r\n  local a as integer\r\n  a = 1\r\n";
    WriteBytes(ide.path("lower.zub"), text);
    ModuleWindow* module = window.fileCommands().openFile(ide.path("lower.zub"));
    QVERIFY(module);
    QCOMPARE(module->text(), QByteArray("Procedure MAIN:\r\n  Local a as Integer\r\n  a = 1\r\n"));
    QVERIFY(module->isModified());
    QVERIFY(module->isWindowModified());
    const QString status = window.statusBar()->currentMessage();
    QVERIFY2(status.contains("lower.zub") && status.contains(" 4 keywords"), qPrintable(status));
    module->undo();
    QCOMPARE(module->text(), text);

    // A file already in the right capitals opens unchanged and untold.
    window.statusBar()->clearMessage();
    WriteBytes(ide.path("right.zub"), "Procedure MAIN:\r\n");
    ModuleWindow* right = window.fileCommands().openFile(ide.path("right.zub"));
    QVERIFY(!right->isModified());
    QVERIFY(window.statusBar()->currentMessage().isEmpty());
  }

  // Beside the main window when there is room, else inside the screen.
  void placeBeside_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QRect>("expected");
    // On a screen of 1920 x 1080.
    QTest::newRow("right of it") << QSize(500, 400) << QRect(100, 100, 800, 600) << QRect(900, 100, 500, 400);
    QTest::newRow("left of it") << QSize(500, 400) << QRect(1200, 100, 700, 600) << QRect(700, 100, 500, 400);
    QTest::newRow("no room: over it, right-aligned")
        << QSize(600, 400) << QRect(100, 50, 1700, 900) << QRect(1200, 50, 600, 400);
    QTest::newRow("below the screen's end: moved up")
        << QSize(500, 700) << QRect(0, 600, 800, 400) << QRect(800, 380, 500, 700);
  }
  void placeBeside() {
    QFETCH(QSize, size);
    QFETCH(QRect, anchor);
    QFETCH(QRect, expected);
    QCOMPARE(PlaceBeside(size, anchor, QRect(0, 0, 1920, 1080)), expected);
  }

  void firstStartGeometry() {
    const QRect small = FirstStartGeometry(QRect(0, 0, 1024, 740));
    QCOMPARE(small.size(), QSize(819, 629));
    QVERIFY(QRect(0, 0, 1024, 740).contains(small));
    const QRect large = FirstStartGeometry(QRect(0, 30, 3840, 2130));
    QCOMPARE(large.size(), QSize(1400, 1000));
    QCOMPARE(large.center(), QRect(0, 30, 3840, 2130).center());
  }

  // The Run window opens whole on the screen; when the run ends the status
  // bar no longer says it is running.
  void runWindowAndStatus() {
    Ide ide;
    MainWindow& window = ide.window();
    window.outputProperties().outputFolder = ide.path("out");
    WriteBytes(ide.path("short.zub"), "Procedure MAIN:\r\n  Clear\r\n");
    QVERIFY(window.fileCommands().openFile(ide.path("short.zub")));
    QVERIFY(window.buildCommands().run());
    RunWindow* run = window.buildCommands().runWindow();
    QVERIFY(run && run->isVisible());
    QVERIFY(window.statusBar()->currentMessage().startsWith("Running"));
    QVERIFY2(window.screen()->availableGeometry().contains(run->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4")
                            .arg(run->frameGeometry().x())
                            .arg(run->frameGeometry().y())
                            .arg(run->frameGeometry().width())
                            .arg(run->frameGeometry().height())));
    QTRY_COMPARE_WITH_TIMEOUT(run->liveRun().status(), sim::LiveRun::Status::Ended, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(!window.statusBar()->currentMessage().startsWith("Running"), kWait);
    QVERIFY2(window.statusBar()->currentMessage().contains("returned"),
             qPrintable(window.statusBar()->currentMessage()));
  }
};

ZUB_IDE_TEST(FirstScreenTest, "first_screen")

}  // namespace zub::ide::test

#include "first_screen_test.moc"
