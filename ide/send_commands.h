// Sending to a calculator: Build, Send to Calculator (F8) compiles and
// sends the executable for the model of the link settings; Send and Run
// (Ctrl+F8) starts it too; Tools, Link Settings; Tools, Calculator Screen.
// The link work runs on a thread of its own: a progress bar and a Cancel
// button in the status bar while it runs, the result in the output window,
// a failure also in a message box that says what to do.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "ide/calculator_screen_window.h"
#include "ide/link_settings_dialog.h"
#include "send/calculator.h"
#include "send/send_job.h"

class QAction;
class QProgressBar;
class QThread;
class QToolButton;

namespace zub::ide {

class MainWindow;

class SendCommands : public QObject {
  Q_OBJECT

 public:
  using CalculatorFactory = std::function<std::unique_ptr<link::Calculator>(const link::LinkSettings&)>;

  explicit SendCommands(MainWindow& window);
  // Cancels a transfer under way and waits for its thread.
  ~SendCommands() override;

  QAction* sendAction() const { return send_; }
  QAction* sendAndRunAction() const { return sendAndRun_; }
  QAction* linkSettingsAction() const { return linkSettings_; }
  QAction* screenAction() const { return screen_; }
  QAction* cancelAction() const { return cancel_; }
  QProgressBar* progressBar() const { return progress_; }
  CalculatorScreenWindow* screenWindow() const { return screenWindow_; }

  // The link the commands use; tests put a stand-in calculator here.
  void setCalculatorFactory(CalculatorFactory factory) { factory_ = std::move(factory); }

  // Compiles, then sends the executable for the chosen model (and starts
  // it when `run` or the settings say so). False when it did not start.
  bool send(bool run);
  // Reads the calculator's screen, saves it beside the executables and shows it.
  bool readScreen();
  // The Link Settings dialog, modal.
  void editLinkSettings();
  void cancel();
  bool busy() const { return thread_ != nullptr; }

  LinkPreferences preferences() const;

 signals:
  // A transfer ended (the output window has its result).
  void finished(bool ok);

 private:
  struct Job;
  class Report;
  bool start(const link::LinkSettings& settings, link::SendRequest request, const QString& title,
             std::function<void(const link::SendOutcome&, const link::Screenshot*)> done,
             bool boxOnFailure = true);
  void jobEnded();
  void setBusy(bool busy);
  void showProgress(const link::Progress& p);
  void failed(const QString& title, const link::LinkStatus& status);
  void testLink(const link::LinkSettings& settings, std::function<void(bool, const QString&)> done);

  MainWindow& window_;
  CalculatorFactory factory_;
  QAction* send_;
  QAction* sendAndRun_;
  QAction* linkSettings_;
  QAction* screen_;
  QAction* cancel_;
  QProgressBar* progress_;
  QToolButton* cancelButton_;
  QPointer<CalculatorScreenWindow> screenWindow_;
  QThread* thread_ = nullptr;
  std::unique_ptr<Job> job_;
};

}  // namespace zub::ide
