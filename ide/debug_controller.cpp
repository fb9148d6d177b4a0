/*
 * Builds the Debug menu, its actions and the Variables, Call Stack and Breakpoints panels, and
 * takes over the Run action so that F5 continues from a pause. Breakpoints exist only as markers
 * in each module editor; breakpoints() reads them back, and every change goes through
 * breakpointsChanged, which saves them in the settings, refreshes the Breakpoints panel and hands
 * the enabled ones to a running debug session. A 50 ms timer calls poll(), which spots a new pause
 * by comparing the run's pause count with seenPauses_. takeSnapshot then copies the frames and
 * values under the run's inspect(), and showPause marks the lines. The paused_, running_ and
 * outOfDate_ flags decide what each command does.
 */
#include "ide/debug_controller.h"

#include <QAction>
#include <QColor>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>

#include "ide/build_commands.h"
#include "ide/editor_modules.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"

namespace zub::ide {
namespace {

// How often poll() looks at the run.
constexpr int kPollMs = 50;
// How long, in milliseconds, the mouse must rest before the editor reports a dwell and a value
// tooltip can appear.
constexpr int kDwellMs = 400;
// Editor property that records that margins, markers and connections were already set up, so
// prepare() does that setup once per editor.
constexpr char kPrepared[] = "zubDebugPrepared";
// Editor property holding the file name whose saved breakpoints were last loaded or saved, so a
// window that gets a file later, or a new file, loads again.
constexpr char kLoadedFor[] = "zubBreakpointsLoadedFor";

// The absolute path is hex-encoded, so slashes and other characters in it cannot nest or break the
// settings key; for example "/a" gives "Breakpoints/2f61".
QString SettingsKey(const QString& file) {
  return QStringLiteral("Breakpoints/") +
         QString::fromLatin1(QFileInfo(file).absoluteFilePath().toUtf8().toHex());
}

// Status-bar label for why the program stopped; Step and Until share one label, and an unlisted
// kind gives an empty string.
QString StopText(const sim::DebugStop& stop) {
  using Kind = sim::DebugStop::Kind;
  switch (stop.kind) {
    case Kind::Breakpoint:
      return QStringLiteral("Breakpoint %1").arg(stop.breakpoint);
    case Kind::Step:
    case Kind::Until:
      return QStringLiteral("Step");
    case Kind::Finish:
      return QStringLiteral("Step out");
    case Kind::Started:
      return QStringLiteral("Start");
    case Kind::Paused:
      return QStringLiteral("Paused");
    default:
      return {};
  }
}

// Depth-first, case-insensitive search that looks at each value before its members; the first
// match wins, so a member is found by whatever name the debugger gives it.
const sim::DebugValue* FindValue(const std::vector<sim::DebugValue>& values, const QString& name) {
  for (const sim::DebugValue& v : values) {
    if (QString::fromStdString(v.name).compare(name, Qt::CaseInsensitive) == 0) return &v;
    if (const sim::DebugValue* inner = FindValue(v.members, name)) return inner;
  }
  return nullptr;
}

// Dots count as name characters, so a hover over a record's member picks up the whole dotted name.
bool NameChar(QChar c) {
  return c.isLetterOrNumber() || c == '_' || c == '.';
}

}  // namespace

DebugController::DebugController(MainWindow& window)
    : QObject(&window),
      window_(window),
      menu_(new QMenu(QStringLiteral("&Debug"), &window)),
      toggle_(new QAction(QStringLiteral("Toggle &Breakpoint"), &window)),
      stepOver_(new QAction(QStringLiteral("Step &Over"), &window)),
      stepInto_(new QAction(QStringLiteral("Step &Into"), &window)),
      stepOut_(new QAction(QStringLiteral("Step O&ut"), &window)),
      runToCursor_(new QAction(QStringLiteral("Run to &Cursor"), &window)),
      stop_(new QAction(QStringLiteral("&Stop Debugging"), &window)),
      variables_(new VariablesPanel(&window)),
      callStack_(new CallStackPanel(&window)),
      breakpoints_(new BreakpointsPanel(&window)),
      timer_(new QTimer(this)) {
  menu_->setObjectName("mnuDebug");
  // Object name and shortcut of each action, listed in menu order.
  const std::pair<QAction*, std::pair<const char*, const char*>> actions[] = {
      {toggle_, {"mnuDebugToggleBreakpoint", "F9"}},
      {stepOver_, {"mnuDebugStepOver", "F10"}},
      {stepInto_, {"mnuDebugStepInto", "F11"}},
      {stepOut_, {"mnuDebugStepOut", "Shift+F11"}},
      {runToCursor_, {"mnuDebugRunToCursor", "Ctrl+F10"}},
      {stop_, {"mnuDebugStop", "Shift+F5"}},
  };
  for (const auto& [action, names] : actions) {
    action->setObjectName(names.first);
    action->setShortcut(QKeySequence(QString::fromLatin1(names.second)));
    // The stepping keys work from the Run window too (the calculator has no
    // F9 to F11); Shift+F5 there is the calculator's.
    if (action != stop_) action->setShortcutContext(Qt::ApplicationShortcut);
    // Run goes just before Step Over, after a separator, so the menu reads Toggle Breakpoint,
    // separator, Run, then the stepping actions.
    if (action == stepOver_) {
      menu_->addSeparator();
      menu_->addAction(window.action("mnuRun"));
    }
    menu_->addAction(action);
  }
  menu_->addSeparator();
  // Each panel gets a show/hide entry in the menu; Variables docks on the right and the other two
  // at the bottom, and all stay hidden until a pause shows them.
  for (QDockWidget* dock : {static_cast<QDockWidget*>(variables_), static_cast<QDockWidget*>(callStack_),
                            static_cast<QDockWidget*>(breakpoints_)}) {
    menu_->addAction(dock->toggleViewAction());
    window.addDockWidget(dock == variables_ ? Qt::RightDockWidgetArea : Qt::BottomDockWidgetArea, dock);
    dock->hide();
  }
  // Call Stack and Breakpoints share one tabbed dock area.
  window.tabifyDockWidget(callStack_, breakpoints_);
  // Right after the Build menu.
  QMenu* before = window.findChild<QMenu*>("mnuTools");
  // Falls back to placing the menu before the Window menu, and to the end of the menu bar if
  // neither menu exists.
  if (!before) before = window.menu("mnuWindow");
  if (before)
    window.menuBar()->insertMenu(before->menuAction(), menu_);
  else
    window.menuBar()->addMenu(menu_);

  // F5 goes on from a pause instead of compiling again.
  QAction* run = window.action("mnuRun");
  // The build commands' own handler is removed, so F5 does not both build and continue;
  // runOrContinue calls run() itself when nothing is paused.
  disconnect(run, &QAction::triggered, &window.buildCommands(), nullptr);
  connect(run, &QAction::triggered, this, &DebugController::runOrContinue);
  connect(toggle_, &QAction::triggered, this, [this] {
    // The caret's line is 0-based and breakpoint lines are 1-based.
    if (ModuleWindow* w = window_.currentModuleWindow()) toggleBreakpoint(w, w->editor()->caret().first + 1);
  });
  connect(stepOver_, &QAction::triggered, this, [this] { command(sim::Debugger::Command::Next); });
  connect(stepInto_, &QAction::triggered, this, [this] { command(sim::Debugger::Command::Step); });
  connect(stepOut_, &QAction::triggered, this, [this] { command(sim::Debugger::Command::Finish); });
  connect(runToCursor_, &QAction::triggered, this, [this] {
    ModuleWindow* w = window_.currentModuleWindow();
    if (!w) return;
    // Until takes only a line number, so during a pause it is refused for any module other than
    // the top frame's; when nothing is paused, command() starts the run.
    if (paused_ && !snapshot_.frames.empty() && window_.findModuleWindow(snapshot_.frames[0].module) != w) {
      window_.showStatus(QStringLiteral("Run to Cursor goes to a line of the module where the program is"));
      return;
    }
    command(sim::Debugger::Command::Until, w->editor()->caret().first + 1);
  });
  connect(stop_, &QAction::triggered, this, [this] {
    // Polls at once, so the flags and markers reset without waiting for the timer.
    if (RunWindow* run = runWindow()) run->stop();
    poll();
  });
  connect(&window.buildCommands(), &BuildCommands::runWindowCreated, this, [this](RunWindow* run) {
    // Each new run window gets setUpRun as its setup hook, which makes every run a debug run.
    run->setRunSetup([this](sim::LiveRunOptions& options) { setUpRun(options); });
    // After the fault's line in the output window: the routines that called it.
    connect(run, &RunWindow::ended, this, [this, run] {
      const auto end = run->liveRun().end();
      // Nothing is printed unless the stack has at least one caller; the entries from index 1 on
      // are printed.
      if (!end || end->callStack.size() < 2) return;
      OutputWindow* output = window_.outputWindow();
      for (std::size_t i = 1; i < end->callStack.size(); ++i) output->info(end->callStack[i]);
      output->flush();
    });
  });
  connect(window.mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
    // A module window is prepared whenever it becomes the active subwindow.
    if (auto* w = qobject_cast<ModuleWindow*>(sub)) prepare(w);
  });
  connect(variables_, &VariablesPanel::valueEdited, this, &DebugController::editValue);
  connect(variables_, &VariablesPanel::restartRequested, this, &DebugController::restart);
  connect(callStack_, &CallStackPanel::frameChosen, this, [this](int frame) {
    if (frame >= 0) selectFrame(std::size_t(frame));
  });
  connect(breakpoints_, &BreakpointsPanel::enabledChanged, this, [this](int row, bool enabled) {
    // A panel row indexes the freshly built breakpointRows(), which keeps the same order the panel
    // showed; rows out of range are ignored.
    const auto rows = breakpointRows();
    if (row < 0 || std::size_t(row) >= rows.size()) return;
    setBreakpointEnabled(window_.findModuleWindow(rows[std::size_t(row)].module), rows[std::size_t(row)].line,
                         enabled);
  });
  connect(breakpoints_, &BreakpointsPanel::deleteRequested, this, [this](int row) {
    const auto rows = breakpointRows();
    if (row < 0 || std::size_t(row) >= rows.size()) return;
    toggleBreakpoint(window_.findModuleWindow(rows[std::size_t(row)].module), rows[std::size_t(row)].line);
  });
  connect(breakpoints_, &BreakpointsPanel::rowChosen, this, [this](int row) {
    const auto rows = breakpointRows();
    if (row >= 0 && std::size_t(row) < rows.size())
      window_.buildCommands().showSource(rows[std::size_t(row)].module, rows[std::size_t(row)].line);
  });
  timer_->setInterval(kPollMs);
  connect(timer_, &QTimer::timeout, this, &DebugController::poll);
  timer_->start();
  // Module windows that were already open before the controller existed.
  for (ModuleWindow* w : window.moduleWindows()) prepare(w);
}

RunWindow* DebugController::runWindow() const {
  return window_.buildCommands().runWindow();
}

// Editors ---------------------------------------------------------------------

void DebugController::prepare(ModuleWindow* window) {
  if (!window) return;
  SourceEditor* editor = window->editor();
  // One-time setup, guarded by the kPrepared property, so markers are not redefined and signals
  // are not connected twice.
  if (!editor->property(kPrepared).toBool()) {
    editor->setProperty(kPrepared, true);
    editor->setMarginType(kBreakpointMargin, QsciScintilla::SymbolMargin);
    editor->setMarginWidth(kBreakpointMargin, 16);
    editor->setMarginSensitivity(kBreakpointMargin, true);
    // Clearing margin 0's mask keeps the breakpoint, disabled and arrow markers in the breakpoint
    // margin only.
    editor->setMarginMarkerMask(0, 0);
    editor->setMarginMarkerMask(kBreakpointMargin,
                                (1 << kBreakpointMarker) | (1 << kDisabledMarker) | (1 << kArrowMarker));
    editor->markerDefine(QsciScintilla::Circle, kBreakpointMarker);
    editor->setMarkerBackgroundColor(QColor(0xD0, 0x20, 0x20), kBreakpointMarker);
    editor->setMarkerForegroundColor(QColor(0x80, 0x00, 0x00), kBreakpointMarker);
    editor->markerDefine(QsciScintilla::Circle, kDisabledMarker);
    editor->setMarkerBackgroundColor(QColor(0xD8, 0xD8, 0xD8), kDisabledMarker);
    editor->setMarkerForegroundColor(QColor(0xD0, 0x20, 0x20), kDisabledMarker);
    editor->markerDefine(QsciScintilla::RightArrow, kArrowMarker);
    editor->setMarkerBackgroundColor(QColor(0xF0, 0xC0, 0x00), kArrowMarker);
    editor->setMarkerForegroundColor(QColor(0x60, 0x40, 0x00), kArrowMarker);
    // The line marker is left out of every margin mask, so it shows only as a background colour
    // across the line.
    editor->markerDefine(QsciScintilla::Background, kLineMarker);
    editor->setMarkerBackgroundColor(QColor(0xFF, 0xF3, 0xA0), kLineMarker);
    editor->SendScintilla(QsciScintillaBase::SCI_SETMOUSEDWELLTIME, kDwellMs);
    connect(editor, &QsciScintilla::marginClicked, this,
            [this, window](int margin, int line, Qt::KeyboardModifiers) {
              // The margin reports 0-based lines; +1 gives the breakpoint's line.
              if (margin == kBreakpointMargin) toggleBreakpoint(window, line + 1);
            });
    connect(editor, &QsciScintillaBase::SCN_DWELLSTART, this,
            [this, editor](int position, int x, int y) { hover(editor, position, x, y); });
    connect(editor, &QsciScintillaBase::SCN_DWELLEND, this, [] { QToolTip::hideText(); });
    connect(editor, &QsciScintilla::textChanged, this, [this] {
      // An edit during a run marks it out of date only once; the flag stops the status message
      // from repeating on every keystroke.
      if (!running_ || outOfDate_) return;
      outOfDate_ = true;
      variables_->setOutOfDate(true);
      variables_->QDockWidget::show();
      window_.showStatus(
          QStringLiteral("The modules changed while the program runs: Restart runs them anew"));
    });
    // When a module window goes away, the Breakpoints panel is rebuilt from the windows that
    // remain.
    connect(window, &QObject::destroyed, this, [this] { breakpoints_->show(breakpointRows()); });
  }
  // Loads whenever the window's file differs from the one last loaded, which covers a file opened
  // into the window and a save under a new name; an unnamed window loads nothing.
  if (editor->property(kLoadedFor).toString() != window->fileName() && !window->fileName().isEmpty())
    loadBreakpoints(window);
}

void DebugController::loadBreakpoints(ModuleWindow* window) {
  SourceEditor* editor = window->editor();
  // The property is set before the early return, so a file with nothing saved still counts as
  // loaded and poll() does not try again on every tick.
  editor->setProperty(kLoadedFor, window->fileName());
  const QStringList lines = window_.settings().value(SettingsKey(window->fileName())).toStringList();
  // With nothing saved, the markers already in the editor are left alone.
  if (lines.isEmpty()) return;
  editor->markerDeleteAll(kBreakpointMarker);
  editor->markerDeleteAll(kDisabledMarker);
  for (const QString& entry : lines) {
    const bool disabled = entry.startsWith('-');
    const int line = (disabled ? entry.mid(1) : entry).toInt();
    // Lines beyond the file's end, for example after the file got shorter, are dropped.
    if (line >= 1 && line <= editor->lines())
      editor->markerAdd(line - 1, disabled ? kDisabledMarker : kBreakpointMarker);
  }
  breakpoints_->show(breakpointRows());
}

void DebugController::saveBreakpoints(ModuleWindow* window) {
  if (!window || window->fileName().isEmpty()) return;
  QStringList lines;
  for (const auto& [line, enabled] : breakpoints(window))
    lines << (enabled ? QString::number(line) : "-" + QString::number(line));
  // When no breakpoints are left, the key is removed instead of storing an empty list.
  if (lines.isEmpty())
    window_.settings().remove(SettingsKey(window->fileName()));
  else
    window_.settings().setValue(SettingsKey(window->fileName()), lines);
  // Marks the file as loaded, so after a save under a new name prepare() does not load over the
  // markers just saved.
  window->editor()->setProperty(kLoadedFor, window->fileName());
}

std::vector<std::pair<int, bool>> DebugController::breakpoints(ModuleWindow* window) const {
  std::vector<std::pair<int, bool>> lines;
  if (!window) return lines;
  SourceEditor* editor = window->editor();
  const unsigned mask = (1u << kBreakpointMarker) | (1u << kDisabledMarker);
  for (int line = editor->markerFindNext(0, mask); line >= 0; line = editor->markerFindNext(line + 1, mask))
    lines.emplace_back(line + 1, (editor->markersAtLine(line) & (1u << kBreakpointMarker)) != 0);
  return lines;
}

void DebugController::toggleBreakpoint(ModuleWindow* window, int line) {
  if (!window || line < 1) return;
  // Defines the markers first, in case this editor was never prepared.
  prepare(window);
  SourceEditor* editor = window->editor();
  const unsigned at = editor->markersAtLine(line - 1);
  // A line with either marker loses both; a line with neither gets an enabled breakpoint.
  if (at & ((1u << kBreakpointMarker) | (1u << kDisabledMarker))) {
    editor->markerDelete(line - 1, kBreakpointMarker);
    editor->markerDelete(line - 1, kDisabledMarker);
  } else {
    editor->markerAdd(line - 1, kBreakpointMarker);
  }
  breakpointsChanged(window);
}

void DebugController::setBreakpointEnabled(ModuleWindow* window, int line, bool enabled) {
  if (!window || line < 1) return;
  SourceEditor* editor = window->editor();
  // Acts only on a line that already has a breakpoint; both markers are removed before one is
  // added back, so no line ever holds both.
  if (!(editor->markersAtLine(line - 1) & ((1u << kBreakpointMarker) | (1u << kDisabledMarker)))) return;
  editor->markerDelete(line - 1, kBreakpointMarker);
  editor->markerDelete(line - 1, kDisabledMarker);
  editor->markerAdd(line - 1, enabled ? kBreakpointMarker : kDisabledMarker);
  breakpointsChanged(window);
}

void DebugController::breakpointsChanged(ModuleWindow* window) {
  saveBreakpoints(window);
  breakpoints_->show(breakpointRows());
  // The live run's list is replaced only during a debug session; otherwise the next run takes the
  // list in setUpRun.
  if (RunWindow* run = runWindow(); run && run->liveRun().debugging())
    run->liveRun().setBreakpoints(runBreakpoints());
}

std::vector<BreakpointRow> DebugController::breakpointRows() const {
  std::vector<BreakpointRow> rows;
  for (ModuleWindow* w : window_.moduleWindows())
    for (const auto& [line, enabled] : breakpoints(w))
      rows.push_back({w->fileName().isEmpty() ? ModuleName(*w) : w->fileName(), line, enabled});
  return rows;
}

std::vector<std::pair<std::string, long>> DebugController::runBreakpoints() const {
  std::vector<std::pair<std::string, long>> lines;
  for (ModuleWindow* w : window_.moduleWindows())
    for (const auto& [line, enabled] : breakpoints(w))
      if (enabled) lines.emplace_back(ModuleName(*w).toStdString(), line);
  return lines;
}

// Runs --------------------------------------------------------------------------

// Every run is a debug run: breakpoints never hit cost nothing. A
// breakpoint on a line without code moves to the next line that has some.
void DebugController::setUpRun(sim::LiveRunOptions& options) {
  options.debug = true;
  // The first-line pause is a one-shot request from command(); it is cleared so the next plain run
  // does not pause.
  options.pauseAtFirstLine = pauseAtFirstLine_;
  pauseAtFirstLine_ = false;
  if (options.sourceMap) {
    for (ModuleWindow* w : window_.moduleWindows()) {
      const int module = options.sourceMap->moduleIndex(ModuleName(*w).toStdString());
      if (module < 0) continue;
      SourceEditor* editor = w->editor();
      bool moved = false;
      for (const auto& [line, enabled] : breakpoints(w)) {
        const long to = sim::LineWithCode(*options.sourceMap, module, line);
        if (to == 0 || to == line) continue;
        editor->markerDelete(line - 1, kBreakpointMarker);
        editor->markerDelete(line - 1, kDisabledMarker);
        if (!(editor->markersAtLine(int(to) - 1) & ((1u << kBreakpointMarker) | (1u << kDisabledMarker))))
          editor->markerAdd(int(to) - 1, enabled ? kBreakpointMarker : kDisabledMarker);
        moved = true;
      }
      if (moved) saveBreakpoints(w);
    }
    breakpoints_->show(breakpointRows());
  }
  // Taken after the moves, so the run gets the corrected lines.
  options.breakpoints = runBreakpoints();
  running_ = true;
  outOfDate_ = false;
  variables_->setOutOfDate(false);
  paused_ = false;
  // The new run's pause count is compared from zero, so its first pause is seen as new.
  seenPauses_ = 0;
  clearCurrentLine();
}

void DebugController::runOrContinue() {
  RunWindow* run = runWindow();
  // An out-of-date run is not continued: run() builds and starts it anew.
  if (paused_ && run && !outOfDate_) {
    command(sim::Debugger::Command::Continue);
    return;
  }
  window_.buildCommands().run();
}

void DebugController::command(sim::Debugger::Command command, long untilLine) {
  RunWindow* run = runWindow();
  // Live means the run is neither Ended nor Idle; a paused run counts as live.
  const bool live = run && run->liveRun().status() != sim::LiveRun::Status::Ended &&
                    run->liveRun().status() != sim::LiveRun::Status::Idle;
  if (!live) {
    // Not running: a step starts the program and stops at its first line.
    if (command == sim::Debugger::Command::Continue) {
      window_.buildCommands().run();
      return;
    }
    // The flag is set before run() so setUpRun passes it on; if run() reports failure it is
    // cleared, so a later plain run does not stop at its first line.
    pauseAtFirstLine_ = true;
    if (!window_.buildCommands().run()) pauseAtFirstLine_ = false;
    return;
  }
  // Commands are ignored while the program runs unpaused.
  if (!paused_) return;
  // paused_ is cleared before the command is sent, so poll() treats the next pause as a fresh
  // stop.
  paused_ = false;
  clearCurrentLine();
  run->liveRun().debugCommand(command, untilLine);
}

void DebugController::poll() {
  // A file opened into a window gets its breakpoints.
  for (ModuleWindow* w : window_.moduleWindows())
    if (!w->fileName().isEmpty() && w->editor()->property(kLoadedFor).toString() != w->fileName()) prepare(w);
  RunWindow* run = runWindow();
  if (!run) return;
  sim::LiveRun& live = run->liveRun();
  const bool ended =
      live.status() == sim::LiveRun::Status::Ended || live.status() == sim::LiveRun::Status::Idle;
  // When the run ends, the state is reset once, and only if a debug run had been going on.
  if (ended) {
    if (running_ || paused_) {
      running_ = paused_ = false;
      clearCurrentLine();
      variables_->setOutOfDate(false);
      outOfDate_ = false;
    }
    return;
  }
  if (!live.debugging()) return;
  // A pause is handled only when the pause count has changed, so the same pause is not snapshotted
  // again on every tick.
  if (live.debugPaused() && live.debugPauses() != seenPauses_) {
    seenPauses_ = live.debugPauses();
    takeSnapshot(true);
    // paused_ is set only by a successful snapshot, so a failed inspect shows nothing.
    if (paused_) showPause();
  } else if (!live.debugPaused() && paused_) {
    paused_ = false;
    clearCurrentLine();
  }
}

void DebugController::takeSnapshot(bool newStop) {
  RunWindow* run = runWindow();
  if (!run) return;
  DebugSnapshot snapshot;
  // inspect() runs the lambda with the debugger and reports whether it could; on failure the
  // previous snapshot and state stay as they were.
  const bool taken = run->liveRun().inspect([&](sim::Debugger& debugger) {
    const auto frames = debugger.backtrace();
    for (std::size_t i = 0; i < frames.size(); ++i) {
      DebugSnapshot::Frame frame;
      frame.text = QString::fromStdString(debugger.describe(frames[i]));
      const auto& modules = debugger.map().modules;
      // A frame whose module index is out of range keeps an empty module, which no window matches.
      if (frames[i].module >= 0 && std::size_t(frames[i].module) < modules.size())
        frame.module = QString::fromStdString(modules[std::size_t(frames[i].module)]);
      frame.line = int(frames[i].line);
      frame.routine =
          frames[i].routine ? QString::fromStdString(frames[i].routine->name) : QStringLiteral("??");
      // Parameters and locals are read after the frame is selected in the debugger.
      debugger.selectFrame(i);
      frame.params = debugger.parameters(i);
      frame.locals = debugger.locals(i);
      snapshot.frames.push_back(std::move(frame));
    }
    // Selection returns to the top frame, so later commands and reads start there.
    debugger.selectFrame(0);
    snapshot.globals = debugger.globals();
    snapshot.stop = StopText(debugger.stop());
  });
  if (!taken) return;
  snapshot_ = std::move(snapshot);
  paused_ = true;
  // At a new stop the top frame is chosen and the panel rolls its remembered values, so changes
  // are marked against the last stop; after an edit, both stay as they were.
  if (newStop) {
    selected_ = 0;
    variables_->newStop();
  }
  if (selected_ >= snapshot_.frames.size()) selected_ = 0;
  if (!variables_->isVisible() && !callStack_->isVisible()) breakpoints_->QDockWidget::show();
  variables_->QDockWidget::show();
  callStack_->QDockWidget::show();
  callStack_->raise();
  variables_->show(snapshot_, selected_);
  callStack_->show(snapshot_, selected_);
}

void DebugController::showPause() {
  markCurrentLine();
  if (!snapshot_.frames.empty()) {
    // After a new stop selected_ is 0, so this reports the top frame.
    const auto& frame = snapshot_.frames[selected_];
    window_.showStatus(QStringLiteral("%1: %2").arg(snapshot_.stop, frame.text));
    emit pausedAt(frame.module, frame.line);
  } else {
    window_.showStatus(QStringLiteral("Paused outside the program's own lines"));
  }
}

void DebugController::selectFrame(std::size_t frame) {
  // Ignored unless paused, and for frames the snapshot does not have.
  if (!paused_ || frame >= snapshot_.frames.size()) return;
  selected_ = frame;
  variables_->show(snapshot_, selected_);
  callStack_->show(snapshot_, selected_);
  markCurrentLine();
}

void DebugController::clearCurrentLine() {
  for (ModuleWindow* w : window_.moduleWindows()) {
    w->editor()->markerDeleteAll(kArrowMarker);
    w->editor()->markerDeleteAll(kLineMarker);
    // Restores the caret-line highlight that markCurrentLine turns off.
    w->editor()->setCaretLineVisible(true);
  }
}

// The arrow at the line the program is at; the highlighted line is the
// selected frame's (the same line unless a caller's frame is chosen).
void DebugController::markCurrentLine() {
  clearCurrentLine();
  if (snapshot_.frames.empty()) return;
  const auto& top = snapshot_.frames[0];
  // The arrow always marks the top frame, whichever frame is selected.
  if (ModuleWindow* w = window_.findModuleWindow(top.module)) {
    prepare(w);
    w->editor()->markerAdd(top.line - 1, kArrowMarker);
  }
  const auto& chosen = snapshot_.frames[selected_];
  // Opens the chosen frame's module at its line, so the highlight that follows has a window to
  // land in.
  window_.buildCommands().showSource(chosen.module, chosen.line);
  if (ModuleWindow* w = window_.findModuleWindow(chosen.module)) {
    prepare(w);
    w->editor()->markerAdd(chosen.line - 1, kLineMarker);
    // The caret's line would hide the highlight.
    w->editor()->setCaretLineVisible(false);
  }
}

void DebugController::editValue(const QString& name, const QString& text) {
  RunWindow* run = runWindow();
  if (!run || !paused_) return;
  std::string error;
  bool done = false;
  run->liveRun().inspect([&](sim::Debugger& debugger) {
    // The chosen frame is selected so the name is resolved in the frame the Variables panel shows.
    debugger.selectFrame(selected_);
    done = debugger.setValue(name.toStdString(), text.toStdString(), error);
  });
  if (!done) window_.showStatus(QString::fromStdString(error));
  // Refreshes without starting a new stop, so the selected frame and the baseline for marking
  // changed values are kept.
  takeSnapshot(false);
}

void DebugController::restart() {
  if (RunWindow* run = runWindow()) run->stop();
  // The flags are cleared before run(), which builds and starts the program again.
  running_ = paused_ = false;
  clearCurrentLine();
  window_.buildCommands().run();
}

QString DebugController::valueText(const QString& name) const {
  if (!paused_) return {};
  const sim::DebugValue* value = nullptr;
  // Lookup order is the selected frame's parameters, then its locals, then the Publics; the first
  // match wins and the result reads like "count = 5".
  if (selected_ < snapshot_.frames.size()) {
    value = FindValue(snapshot_.frames[selected_].params, name);
    if (!value) value = FindValue(snapshot_.frames[selected_].locals, name);
  }
  if (!value) value = FindValue(snapshot_.globals, name);
  if (!value) return {};
  return QString::fromStdString(value->name) + " = " + QString::fromStdString(value->text);
}

void DebugController::hover(SourceEditor* editor, int position, int x, int y) {
  // A hover shows values only while paused.
  if (!paused_ || position < 0) return;
  int line = 0, index = 0;
  editor->lineIndexFromPosition(position, &line, &index);
  const QString text = editor->text(line);
  // Grows outward from the hovered character over name characters; resting anywhere inside
  // "rec.field" yields the whole of "rec.field".
  int from = index, to = index;
  while (from > 0 && NameChar(text[from - 1])) --from;
  while (to < text.size() && NameChar(text[to])) ++to;
  const QString name = text.mid(from, to - from);
  const QString shown = valueText(name);
  // No tooltip is shown when the name has no value.
  if (!shown.isEmpty()) QToolTip::showText(editor->viewport()->mapToGlobal(QPoint(x, y)), shown, editor);
}

}  // namespace zub::ide
