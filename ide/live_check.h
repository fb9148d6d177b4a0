// Errors as you type: a short pause after the last change, the program (as
// Compile would build it) is checked on a worker thread, without writing
// anything; the errors and warnings then show in the module windows as
// margin markers and underlines, with the message and its notes as the
// tool tip. Typing never waits for a check. The index of the program's
// names that completion uses is brought up to date at the same time.
#pragma once

#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

#include "ide/program_index.h"
#include "translator/message_log.h"

namespace zub::ide {

class MainWindow;
class ModuleWindow;

// How long typing must pause before the program is checked.
inline constexpr int kLiveCheckPauseMs = 600;

// A message shown at a line: the message and its notes, one per line.
struct Diagnostic {
  int line = 0;  // 1-based
  Severity severity = Severity::Error;
  QString text;
};

// The messages of a check grouped by module: each note goes with the
// message before it.
QList<QPair<QString, Diagnostic>> GroupMessages(const std::vector<Message>& messages);

class LiveCheck : public QObject {
  Q_OBJECT

 public:
  explicit LiveCheck(MainWindow& window);
  ~LiveCheck() override;

  // Follows the changes of a new module window.
  void watch(ModuleWindow* window);
  // Checks now (after the pause, or when a window opens or closes).
  void schedule();
  // Starts a check at once, when none is running.
  void checkNow();

  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // A check is running or waiting for the pause to end.
  bool busy() const { return running_ || timer_.isActive(); }
  // Checks finished since the window opened.
  int checksDone() const { return done_; }
  const ProgramIndex& index() const { return index_; }
  // Makes the index of the program's names match the texts now.
  void refreshIndex();

 signals:
  void checked();

 private:
  void finished(std::shared_ptr<std::vector<Message>> messages);

  MainWindow& window_;
  QTimer timer_;
  QThreadPool pool_;
  bool enabled_ = true;
  bool running_ = false;
  bool again_ = false;  // the text changed while a check ran
  int done_ = 0;
  ProgramIndex index_;
};

}  // namespace zub::ide
