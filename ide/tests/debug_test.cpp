// Debugging in the IDE: breakpoints in the margin (F9, a click), moving with
// the text and kept for the file; a run that pauses at one with the line
// marked and the panels filled; stepping; values shown on hover, changed
// values marked, a value edited; a run out of date after an edit.
#include <QAction>
#include <QDockWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ide/build_commands.h"
#include "ide/debug_controller.h"
#include "ide/file_commands.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

constexpr int kWait = 60000;

const QByteArray kProgram =
    "Public Total as Integer\r\n"                  // 1
    "Function Twice(v as Integer) as Integer\r\n"  // 2
    "  Return v * 2\r\n"                           // 3
    "Procedure MAIN:\r\n"                          // 4
    "  Local i as Integer\r\n"                     // 5
    "  ' a comment\r\n"                            // 6
    "  i = 4\r\n"                                  // 7
    "  Total = Twice(i)\r\n"                       // 8
    "  i = i + 1\r\n"                              // 9
    "  Total = Total + i\r\n";                     // 10

ModuleWindow* OpenProgram(Ide& ide, const QString& name, const QByteArray& text) {
  WriteBytes(ide.path(name), text);
  return ide.window().fileCommands().openFile(ide.path(name));
}

std::vector<int> Lines(const std::vector<std::pair<int, bool>>& breakpoints) {
  std::vector<int> lines;
  for (const auto& [line, enabled] : breakpoints) lines.push_back(line);
  return lines;
}

bool HasMarker(ModuleWindow* window, int line, int marker) {
  return (window->editor()->markersAtLine(line - 1) & (1u << marker)) != 0;
}

// The items of a tree, depth first: "name=value".
QStringList Items(QTreeWidget* tree) {
  QStringList items;
  std::function<void(QTreeWidgetItem*)> add = [&](QTreeWidgetItem* item) {
    items << item->text(0) + "=" + item->text(1);
    for (int i = 0; i < item->childCount(); ++i) add(item->child(i));
  };
  for (int i = 0; i < tree->topLevelItemCount(); ++i) add(tree->topLevelItem(i));
  return items;
}

QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& name) {
  const auto found = tree->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0);
  return found.isEmpty() ? nullptr : found.first();
}

void WaitForPause(DebugController& debug, RunWindow* run) {
  QTRY_VERIFY_WITH_TIMEOUT(run && run->liveRun().debugPaused(), kWait);
  QTRY_VERIFY_WITH_TIMEOUT(debug.paused(), kWait);
}

}  // namespace

class DebugTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // F9 and a click in the margin toggle a breakpoint; the markers move
  // with lines inserted above them, and come back with the file.
  void breakpointsInTheMargin() {
    Ide ide;
    MainWindow& main = ide.window();
    DebugController& debug = main.debugController();
    ModuleWindow* window = OpenProgram(ide, "prog.zub", kProgram);
    QVERIFY(window);
    SourceEditor* editor = window->editor();
    editor->goToLine(7);
    QTest::keyClick(editor, Qt::Key_F9);
    emit editor->marginClicked(DebugController::kBreakpointMargin, 8, Qt::NoModifier);  // line 9
    QCOMPARE(Lines(debug.breakpoints(window)), (std::vector<int>{7, 9}));
    QVERIFY(HasMarker(window, 7, DebugController::kBreakpointMarker));
    QCOMPARE(debug.breakpointsPanel()->tree()->topLevelItemCount(), 2);

    // Two lines inserted at the top: the breakpoints go down with their lines.
    editor->setCursorPosition(0, 0);
    editor->insert("' one\r\n' two\r\n");
    QCOMPARE(Lines(debug.breakpoints(window)), (std::vector<int>{9, 11}));
    emit editor->marginClicked(DebugController::kBreakpointMargin, 10, Qt::NoModifier);  // off again
    QCOMPARE(Lines(debug.breakpoints(window)), (std::vector<int>{9}));

    // Disabled from the panel: a marker of its own, kept as such.
    debug.breakpointsPanel()->tree()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    QCOMPARE(debug.breakpoints(window), (std::vector<std::pair<int, bool>>{{9, false}}));
    QVERIFY(HasMarker(window, 9, DebugController::kDisabledMarker));
    QVERIFY(!HasMarker(window, 9, DebugController::kBreakpointMarker));

    // The file's breakpoints come back when it is opened again.
    window->editor()->setModified(false);
    window->markUnmodified();
    window->close();
    QTRY_VERIFY(main.moduleWindows().isEmpty());
    ModuleWindow* again = main.fileCommands().openFile(ide.path("prog.zub"));
    QVERIFY(again);
    QTRY_COMPARE(debug.breakpoints(again), (std::vector<std::pair<int, bool>>{{9, false}}));
  }

  // F5 with a breakpoint: the run pauses there, the editor marks the line,
  // the panels show the frame; F11 goes into the function, Shift+F11 out,
  // F10 over a line; the value that changed is marked; hovering shows a
  // value; a value typed in the panel is the program's from then on.
  void pausesAndSteps() {
    Ide ide;
    MainWindow& main = ide.window();
    main.outputProperties().ti92p = false;
    DebugController& debug = main.debugController();
    ModuleWindow* window = OpenProgram(ide, "prog.zub", kProgram);
    debug.toggleBreakpoint(window, 6);  // a comment: moves to line 7
    QTest::keyClick(&main, Qt::Key_F5);
    RunWindow* run = main.buildCommands().runWindow();
    QVERIFY(run);
    WaitForPause(debug, run);
    QCOMPARE(Lines(debug.breakpoints(window)), (std::vector<int>{7}));
    QCOMPARE(debug.snapshot().frames.size(), std::size_t(1));
    QCOMPARE(debug.snapshot().frames[0].line, 7);
    QVERIFY(HasMarker(window, 7, DebugController::kArrowMarker));
    QVERIFY(HasMarker(window, 7, DebugController::kLineMarker));
    QCOMPARE(run->liveRun().status(), sim::LiveRun::Status::Paused);
    QVERIFY(debug.variables()->isVisible());
    QVERIFY(debug.callStack()->isVisible());
    QStringList items = Items(debug.variables()->tree());
    QVERIFY2(items.contains("Total=0"), qPrintable(items.join(' ')));
    QVERIFY(FindItem(debug.variables()->tree(), "i"));

    QTest::keyClick(run, Qt::Key_F10);  // i = 4, from the Run window
    QTRY_COMPARE_WITH_TIMEOUT(debug.paused() ? debug.snapshot().frames[0].line : 0, 8, kWait);
    QVERIFY(!HasMarker(window, 7, DebugController::kArrowMarker));
    QVERIFY(HasMarker(window, 8, DebugController::kArrowMarker));
    QTreeWidgetItem* i = FindItem(debug.variables()->tree(), "i");
    QVERIFY(i);
    QCOMPARE(i->text(1), QString("4"));
    QCOMPARE(VariablesPanel::isChanged(i), items.indexOf("i=4") < 0);
    QVERIFY(!VariablesPanel::isChanged(FindItem(debug.variables()->tree(), "Total")));
    QCOMPARE(debug.valueText("I"), QString("i = 4"));
    QCOMPARE(debug.valueText("nothing"), QString());

    QTest::keyClick(&main, Qt::Key_F11);  // into Twice
    QTRY_COMPARE_WITH_TIMEOUT(debug.paused() ? debug.snapshot().frames.size() : 0, std::size_t(2), kWait);
    QCOMPARE(debug.snapshot().frames[0].routine, QString("Twice"));
    QCOMPARE(debug.snapshot().frames[0].line, 3);
    QCOMPARE(debug.callStack()->tree()->topLevelItemCount(), 2);
    QCOMPARE(debug.valueText("v"), QString("v = 4"));
    // The caller's frame, chosen in the Call Stack: its line and Locals.
    emit debug.callStack()->tree()->itemDoubleClicked(debug.callStack()->tree()->topLevelItem(1), 0);
    QCOMPARE(debug.selectedFrame(), std::size_t(1));
    QVERIFY(HasMarker(window, 8, DebugController::kLineMarker));
    QVERIFY(HasMarker(window, 3, DebugController::kArrowMarker));
    QCOMPARE(debug.valueText("i"), QString("i = 4"));

    QTest::keyClick(&main, Qt::Key_F11, Qt::ShiftModifier);  // out, back in line 8
    QTRY_COMPARE_WITH_TIMEOUT(debug.paused() ? debug.snapshot().frames.size() : 0, std::size_t(1), kWait);
    QCOMPARE(debug.snapshot().frames[0].line, 8);
    QTest::keyClick(&main, Qt::Key_F10);
    QTRY_COMPARE_WITH_TIMEOUT(debug.paused() ? debug.snapshot().frames[0].line : 0, 9, kWait);
    QCOMPARE(debug.valueText("Total"), QString("Total = 8"));

    // A new value typed for i: line 9 adds one to it.
    i = FindItem(debug.variables()->tree(), "i");
    QVERIFY(i->flags() & Qt::ItemIsEditable);
    i->setText(1, "10");
    QTRY_COMPARE(debug.valueText("i"), QString("i = 10"));
    QTest::keyClick(&main, Qt::Key_F10);
    QTRY_COMPARE_WITH_TIMEOUT(debug.paused() ? debug.snapshot().frames[0].line : 0, 10, kWait);
    QCOMPARE(debug.valueText("i"), QString("i = 11"));

    main.activateWindow();
    QTRY_VERIFY(main.isActiveWindow());
    QTest::keyClick(&main, Qt::Key_F5);  // on to the end
    QTRY_COMPARE_WITH_TIMEOUT(run->liveRun().status(), sim::LiveRun::Status::Ended, kWait);
    QTRY_VERIFY(!debug.paused());
    QVERIFY(!HasMarker(window, 10, DebugController::kArrowMarker));
    QTRY_COMPARE_WITH_TIMEOUT(main.outputWindow()->lines().last(), QString("program returned"), kWait);
  }

  // F10 with nothing running starts the program at its first line;
  // editing a module while paused marks the run out of date and offers to
  // run it again; Shift+F5 stops it.
  void outOfDateAndStop() {
    Ide ide;
    MainWindow& main = ide.window();
    main.outputProperties().ti92p = false;
    DebugController& debug = main.debugController();
    ModuleWindow* window = OpenProgram(ide, "prog.zub", kProgram);
    debug.stepOverAction()->trigger();
    RunWindow* run = main.buildCommands().runWindow();
    WaitForPause(debug, run);
    QCOMPARE(debug.snapshot().frames[0].line, 5);
    QVERIFY(!debug.variables()->restartButton()->isVisible());
    window->editor()->insertAt("  ", 6, 0);
    QVERIFY(debug.outOfDate());
    QVERIFY(debug.variables()->restartButton()->isVisible());
    debug.variables()->restartButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(run->liveRun().status() == sim::LiveRun::Status::Ended ||
                                 run->liveRun().status() == sim::LiveRun::Status::Running,
                             kWait);
    QVERIFY(!debug.outOfDate());
    debug.toggleBreakpoint(window, 10);
    QTRY_VERIFY_WITH_TIMEOUT(debug.paused() || run->liveRun().status() == sim::LiveRun::Status::Ended, kWait);
    debug.stopAction()->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(run->liveRun().status(), sim::LiveRun::Status::Ended, kWait);
    QTRY_VERIFY(!debug.paused());
  }

  // A fault in a routine: after its line in the output window, the line
  // that called the routine.
  void faultShowsItsCaller() {
    Ide ide;
    MainWindow& main = ide.window();
    main.outputProperties().ti92p = false;
    OpenProgram(ide, "fault.zub",
                "Procedure Divide(d as Integer)\r\n"
                "  Local a as Integer\r\n"
                "  a = 5 / d\r\n"
                "Procedure MAIN:\r\n"
                "  Divide 0\r\n");
    QVERIFY(main.buildCommands().run());
    RunWindow* run = main.buildCommands().runWindow();
    QTRY_COMPARE_WITH_TIMEOUT(run->liveRun().status(), sim::LiveRun::Status::Ended, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(main.outputWindow()->lines().last().startsWith("  called from "), kWait);
    const QString last = main.outputWindow()->lines().last();
    QVERIFY2(last.endsWith("fault.zub:5 in MAIN"), qPrintable(last));
  }
};

ZUB_IDE_TEST(DebugTest, "debug")

}  // namespace zub::ide::test

#include "debug_test.moc"
