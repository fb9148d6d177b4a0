// Debugging in the IDE: breakpoints in the editors' margin (a click or F9;
// the markers move with the text; kept per file in the settings), runs
// with the debugger (F5 runs, and continues from a pause), the current
// line marked in the editor at a pause (an arrow and a highlighted line),
// stepping (F10 over, F11 into, Shift+F11 out, Ctrl+F10 to the caret's
// line, Shift+F5 stops), the Variables, Call Stack and Breakpoints panels,
// a variable's value shown when the mouse rests on it, and a run marked
// out of date when a module is edited while it is paused.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <utility>
#include <vector>

#include "ide/debug_panels.h"
#include "sim/debugger.h"
#include "sim/live_run.h"

class QAction;
class QMenu;
class QTimer;

namespace zub::ide {

class MainWindow;
class ModuleWindow;
class RunWindow;
class SourceEditor;

class DebugController : public QObject {
  Q_OBJECT

 public:
  // Marker numbers in the editors.
  static constexpr int kBreakpointMarker = 8;
  static constexpr int kDisabledMarker = 9;
  static constexpr int kArrowMarker = 10;
  static constexpr int kLineMarker = 11;
  static constexpr int kBreakpointMargin = 1;

  explicit DebugController(MainWindow& window);

  QAction* toggleBreakpointAction() const { return toggle_; }
  QAction* stepOverAction() const { return stepOver_; }
  QAction* stepIntoAction() const { return stepInto_; }
  QAction* stepOutAction() const { return stepOut_; }
  QAction* runToCursorAction() const { return runToCursor_; }
  QAction* stopAction() const { return stop_; }
  VariablesPanel* variables() const { return variables_; }
  CallStackPanel* callStack() const { return callStack_; }
  BreakpointsPanel* breakpointsPanel() const { return breakpoints_; }

  // Breakpoints of a module window: 1-based lines, enabled or not.
  std::vector<std::pair<int, bool>> breakpoints(ModuleWindow* window) const;
  void toggleBreakpoint(ModuleWindow* window, int line);
  void setBreakpointEnabled(ModuleWindow* window, int line, bool enabled);

  // The program paused by the debugger, as the panels show it.
  bool paused() const { return paused_; }
  const DebugSnapshot& snapshot() const { return snapshot_; }
  std::size_t selectedFrame() const { return selected_; }
  void selectFrame(std::size_t frame);
  // The value of a variable (NAME or record.member) in the selected frame
  // or the Publics, as the hover shows it; empty when there is none.
  QString valueText(const QString& name) const;
  bool outOfDate() const { return outOfDate_; }

  // F5: continues a paused run, else runs (compiling first).
  void runOrContinue();
  void command(sim::Debugger::Command command, long untilLine = 0);
  // Looks at the run now (the timer does it every 50 ms).
  void poll();

 signals:
  // The program paused and the panels show where.
  void pausedAt(const QString& module, int line);

 private:
  RunWindow* runWindow() const;
  void prepare(ModuleWindow* window);
  void loadBreakpoints(ModuleWindow* window);
  void saveBreakpoints(ModuleWindow* window);
  std::vector<BreakpointRow> breakpointRows() const;
  std::vector<std::pair<std::string, long>> runBreakpoints() const;
  void breakpointsChanged(ModuleWindow* window);
  void setUpRun(sim::LiveRunOptions& options);
  void takeSnapshot(bool newStop);
  void showPause();
  void clearCurrentLine();
  void markCurrentLine();
  void editValue(const QString& name, const QString& text);
  void restart();
  void hover(SourceEditor* editor, int position, int x, int y);

  MainWindow& window_;
  QMenu* menu_;
  QAction* toggle_;
  QAction* stepOver_;
  QAction* stepInto_;
  QAction* stepOut_;
  QAction* runToCursor_;
  QAction* stop_;
  VariablesPanel* variables_;
  CallStackPanel* callStack_;
  BreakpointsPanel* breakpoints_;
  QTimer* timer_;

  std::uint64_t seenPauses_ = 0;
  bool paused_ = false;
  bool pauseAtFirstLine_ = false;
  bool outOfDate_ = false;
  bool running_ = false;  // a debug run is going on (paused or not)
  DebugSnapshot snapshot_;
  std::size_t selected_ = 0;
};

}  // namespace zub::ide
