// frmRun: the simulator window. The compiled program runs in this process
// on a LiveRun thread; a timer shows its screen, scaled, in four gray
// levels, and the window's key events go to the calculator keys that the
// PC keys stand for (the table in the window shows which). Pause, Stop,
// Faster and Save screen act on the run; when it ends the last screen
// stays and `ended` tells how it ended.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "assembler/source_map.h"
#include "sim/live_run.h"
#include "sim/loader.h"
#include "translator/message_log.h"

class QAction;
class QComboBox;
class QLabel;
class QTableWidget;
class QTimer;

namespace zub::ide {

// One executable of the program; its model comes from the file.
struct RunProgram {
  sim::Executable executable;
};

class RunWindow : public QWidget {
  Q_OBJECT

 public:
  explicit RunWindow(QWidget* parent = nullptr);
  ~RunWindow() override;

  // Runs one of `programs` (the model chosen in the window when there are
  // several) from its start; the map names the source lines of faults. A
  // run going on is stopped first. False with the reason when it cannot run.
  bool start(std::vector<RunProgram> programs, const SourceMap& map, QString& error);
  // Ends the run (nothing happens when it has ended).
  void stop();

  sim::LiveRun& liveRun() { return run_; }
  // Called with the options of every run before it starts: the debugger
  // turns on debugging and gives its breakpoints there.
  void setRunSetup(std::function<void(sim::LiveRunOptions&)> setup) { setup_ = std::move(setup); }
  sim::Model model() const;
  // The screen as shown, one pixel a calculator pixel.
  QImage screen() const { return screen_; }
  int scale() const;
  // Saves the screen through a file dialog; false when nothing was saved.
  bool saveScreen();

 signals:
  // The run ended: `text` says how, with the source line where one is
  // known (`module` empty and `line` 0 otherwise); an error for a fault, a
  // warning for a program that returned with heap blocks left allocated.
  void ended(const QString& module, int line, const QString& text, zub::Severity severity);

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  bool startChosen(QString& error);
  void poll();
  void showFrame(const sim::LiveFrame& frame);
  void showKeys();
  void updateControls();
  void togglePause();

  sim::LiveRun run_;
  std::function<void(sim::LiveRunOptions&)> setup_;
  std::vector<RunProgram> programs_;
  SourceMap map_;
  std::uint64_t shownSequence_ = 0;
  bool endReported_ = true;
  QImage screen_;

  QTimer* timer_;
  QLabel* picture_;
  QLabel* status_;
  QComboBox* modelChoice_;
  QComboBox* scaleChoice_;
  QTableWidget* keys_;
  QAction* pause_;
  QAction* stop_;
  QAction* faster_;
  QAction* save_;
};

// The picture of a frame's visible part on `model`: gray levels 0 (white)
// to 3 (black), one pixel each.
QImage FrameImage(const sim::Frame& frame, sim::Model model);

}  // namespace zub::ide
