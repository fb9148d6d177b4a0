/*
 * Adds the Send, Send and Run, Link Settings, Calculator Screen and Cancel commands to the main
 * window's menus and status bar, and runs each calculator transfer on a thread of its own. Each
 * command builds a SendRequest and passes it to start. start makes a Job holding the calculator
 * from the factory, runs RunSendJob on a QThread, and reports through Report, which queues every
 * update back to the object's thread. When the thread finishes, jobEnded deletes it, closes the
 * calculator, re-enables the actions and calls the command's completion. A set thread_ means busy,
 * so one transfer runs at a time.
 */
#include "ide/send_commands.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QStatusBar>
#include <QThread>
#include <QToolButton>

#include "assembler/executable.h"
#include "ide/build_commands.h"
#include "ide/calculator_screen_window.h"
#include "ide/ide_project.h"
#include "ide/main_window.h"
#include "ide/output_window.h"
#include "send/ti_calculator.h"

namespace zub::ide {

// One transfer: made on the user-interface thread, worked on the link's
// thread, read back on the user-interface thread once that thread ended.
struct SendCommands::Job {
  // Owned by the job, and reset in jobEnded before the completion runs.
  std::unique_ptr<link::Calculator> calc;
  link::SendRequest request;
  link::SendOutcome outcome;
  link::Screenshot shot;
  // Set by Report::screenshot. The completion gets &shot only when it is set, and null otherwise.
  bool hasShot = false;
  // The command's completion wrapped by start with the failure reporting.
  std::function<void(const link::SendOutcome&, const link::Screenshot*)> done;
};

// Passes what the job does to the output window and the status bar, on the
// user-interface thread (the commands outlive the thread: their destructor
// waits for it).
class SendCommands::Report : public link::SendReport {
 public:
  // Lives on the worker thread's stack for one RunSendJob call, and only borrows the commands and
  // the job.
  Report(SendCommands* commands, Job* job) : commands_(commands), job_(job) {}
  void step(const std::string& text) override {
    // The text is captured by value because the lambda runs later, on the other thread, after the
    // caller's string may be gone.
    post([text](SendCommands* c) {
      c->window_.outputWindow()->info(text);
      c->window_.outputWindow()->flush();
      c->window_.statusBar()->showMessage(QString::fromStdString(text));
    });
  }
  void progress(const link::Progress& p) override {
    post([p](SendCommands* c) { c->showProgress(p); });
  }
  void done(const std::string& text) override {
    post([text](SendCommands* c) {
      c->window_.outputWindow()->info(text);
      c->window_.outputWindow()->flush();
    });
  }
  void listed(const std::vector<link::CalcVariable>& vars) override {
    const std::vector<std::string> lines = link::FormatListing(vars);
    post([lines](SendCommands* c) {
      for (const auto& line : lines) c->window_.outputWindow()->info(line);
      c->window_.outputWindow()->flush();
    });
  }
  void screenshot(const link::Screenshot& screen) override {
    // Written straight into the job rather than posted. It is read only in jobEnded, after the
    // thread has been waited for.
    job_->shot = screen;
    job_->hasShot = true;
  }

 private:
  void post(std::function<void(SendCommands*)> f) {
    SendCommands* c = commands_;
    // With `c` as context and a queued connection, f runs in c's thread's event loop. Calls queued
    // while the job runs are handled before the finished signal, so reports arrive before
    // jobEnded.
    QMetaObject::invokeMethod(
        c, [c, f] { f(c); }, Qt::QueuedConnection);
  }
  SendCommands* commands_;
  Job* job_;
};

SendCommands::SendCommands(MainWindow& window)
    : QObject(&window),
      window_(window),
      factory_([](const link::LinkSettings& s) { return link::MakeTiCalculator(s); }),
      send_(new QAction(QStringLiteral("Send to Calculator"), &window)),
      sendAndRun_(new QAction(QStringLiteral("Send and Run"), &window)),
      linkSettings_(new QAction(QStringLiteral("&Link Settings..."), &window)),
      screen_(new QAction(QStringLiteral("Calculator &Screen"), &window)),
      cancel_(new QAction(QStringLiteral("Cancel"), &window)),
      progress_(new QProgressBar(&window)),
      cancelButton_(new QToolButton(&window)) {
  send_->setObjectName("mnuSend");
  send_->setShortcut(QKeySequence(Qt::Key_F8));
  send_->setToolTip(QStringLiteral("Compile and send the program to the calculator"));
  sendAndRun_->setObjectName("mnuSendRun");
  sendAndRun_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F8));
  sendAndRun_->setToolTip(QStringLiteral("Compile, send the program to the calculator and start it there"));
  linkSettings_->setObjectName("mnuLinkSettings");
  screen_->setObjectName("mnuCalcScreen");
  cancel_->setObjectName("mnuCancelSend");
  cancel_->setToolTip(QStringLiteral("Stop the transfer"));
  cancel_->setEnabled(false);

  QMenu* build = window.menu("mnuBuild");
  build->addSeparator()->setObjectName("mnuBuildBarSend");
  build->addAction(send_);
  build->addAction(sendAndRun_);
  QMenu* tools = window.menu("mnuTools");
  // The Tools menu is looked up two ways. When neither finds it, one is made and put before the
  // Window menu, or at the end of the bar.
  if (!tools) tools = window.findChild<QMenu*>("mnuTools");
  if (!tools) {
    tools = new QMenu(QStringLiteral("&Tools"), &window);
    tools->setObjectName("mnuTools");
    QMenu* before = window.menu("mnuWindow");
    if (before)
      window.menuBar()->insertMenu(before->menuAction(), tools);
    else
      window.menuBar()->addMenu(tools);
  }
  tools->addAction(linkSettings_);
  tools->addAction(screen_);

  progress_->setObjectName("prgSend");
  progress_->setMaximumWidth(220);
  // Shows the value and the maximum, e.g. "512 / 2048 bytes".
  progress_->setFormat(QStringLiteral("%v / %m bytes"));
  progress_->hide();
  cancelButton_->setObjectName("cmdCancelSend");
  cancelButton_->setDefaultAction(cancel_);
  cancelButton_->hide();
  window.statusBar()->addPermanentWidget(progress_);
  window.statusBar()->addPermanentWidget(cancelButton_);

  connect(send_, &QAction::triggered, this, [this] { send(false); });
  connect(sendAndRun_, &QAction::triggered, this, [this] { send(true); });
  connect(linkSettings_, &QAction::triggered, this, &SendCommands::editLinkSettings);
  connect(screen_, &QAction::triggered, this, &SendCommands::readScreen);
  connect(cancel_, &QAction::triggered, this, &SendCommands::cancel);
}

SendCommands::~SendCommands() {
  // Cancelling first lets a transfer still under way end, so wait returns. The Job is freed only
  // after the thread is gone.
  if (thread_) {
    job_->calc->cancel();
    thread_->wait();
    delete thread_;
  }
}

LinkPreferences SendCommands::preferences() const {
  return LoadLinkPreferences(window_.settings());
}

void SendCommands::cancel() {
  // Only asks the calculator to stop. The worker ends on its own, and jobEnded then runs as usual.
  if (job_ && job_->calc) job_->calc->cancel();
}

void SendCommands::setBusy(bool busy) {
  for (QAction* a : {send_, sendAndRun_, screen_}) a->setEnabled(!busy);
  cancel_->setEnabled(busy);
  cancelButton_->setVisible(busy);
  progress_->setVisible(busy);
  // Range 0 to 0 shows a busy bar until showProgress has a total.
  progress_->setRange(0, 0);  // busy, no figure yet
}

void SendCommands::showProgress(const link::Progress& p) {
  // A zero total keeps the busy bar. Progress handled when nothing is under way is dropped.
  if (!busy() || p.total == 0) return;
  progress_->setRange(0, int(p.total));
  progress_->setValue(int(p.done));
}

void SendCommands::failed(const QString& title, const link::LinkStatus& status) {
  OutputWindow* output = window_.outputWindow();
  output->show();
  // A cancelled transfer gets a note, with no message box.
  if (status.error == link::LinkError::Cancelled) {
    output->info("Cancelled.");
    window_.showStatus(QStringLiteral("Cancelled"));
    return;
  }
  output->error(status.message);
  window_.showStatus(QString::fromStdString(status.message));
  auto* box = new QMessageBox(QMessageBox::Warning, title, QString::fromStdString(status.message),
                              QMessageBox::Ok, &window_);
  box->setObjectName("msgLinkError");
  box->setAttribute(Qt::WA_DeleteOnClose);
  // open() shows the box without blocking, and WA_DeleteOnClose frees it, so failed returns at
  // once.
  box->open();
}

bool SendCommands::start(const link::LinkSettings& settings, link::SendRequest request, const QString& title,
                         std::function<void(const link::SendOutcome&, const link::Screenshot*)> done,
                         bool boxOnFailure) {
  if (busy()) {
    window_.showStatus(QStringLiteral("A transfer to the calculator is under way"));
    return false;
  }
  job_ = std::make_unique<Job>();
  job_->calc = factory_(settings);
  job_->request = std::move(request);
  // Failures are reported first: in a box, or only in the output window when boxOnFailure is
  // false. The command's own completion then runs on success and failure alike.
  job_->done = [this, title, done, boxOnFailure](const link::SendOutcome& outcome,
                                                 const link::Screenshot* shot) {
    if (outcome.exitStatus != 0) {
      if (boxOnFailure)
        failed(title, outcome.status);
      else
        window_.outputWindow()->error(outcome.status.message);
    }
    done(outcome, shot);
  };
  // The raw pointer stays valid on the worker, because job_ is released only after the thread has
  // been waited for.
  Job* job = job_.get();
  thread_ = QThread::create([this, job] {
    Report report(this, job);
    job->outcome = link::RunSendJob(*job->calc, job->request, report);
  });
  thread_->setObjectName("link");
  // finished is emitted on the worker thread. The queued connection makes jobEnded run on this
  // object's thread.
  connect(thread_, &QThread::finished, this, &SendCommands::jobEnded, Qt::QueuedConnection);
  setBusy(true);
  window_.outputWindow()->show();
  thread_->start();
  return true;
}

void SendCommands::jobEnded() {
  // A second call after the thread was cleared does nothing.
  if (!thread_) return;
  // finished may come before the thread has fully returned. Waiting makes the delete legal.
  thread_->wait();
  delete thread_;
  thread_ = nullptr;
  // Clearing thread_ and job_ before the completion runs means the completion can start another
  // transfer: start then sees busy() false and fills a fresh job_.
  std::unique_ptr<Job> job = std::move(job_);
  job->calc.reset();  // the cable is closed before anything else
  setBusy(false);
  job->done(job->outcome, job->hasShot ? &job->shot : nullptr);
  emit finished(job->outcome.exitStatus == 0);
}

bool SendCommands::send(bool run) {
  if (busy()) {
    window_.showStatus(QStringLiteral("A transfer to the calculator is under way"));
    return false;
  }
  const LinkPreferences prefs = preferences();
  const QString title = run ? QStringLiteral("Send and Run") : QStringLiteral("Send to Calculator");
  // Nothing is sent when compilation fails.
  if (!window_.buildCommands().compile()) return false;
  const OutputProperties& properties = window_.outputProperties();
  const bool ti89 = prefs.model == link::Family::TI89;
  // With the TI-89 chosen in the link settings but only the TI-92 Plus built, this stops with a
  // message that names the family.
  if (!(ti89 ? properties.ti89 : properties.ti92p)) {
    failed(title, {link::LinkError::Failed,
                   std::string("The program is not built for the ") + link::FamilyName(prefs.model) +
                       ": turn that target on in Build, Output Properties, or choose the other calculator "
                       "in Tools, Link Settings."});
    return false;
  }
  // The output folder plus the program name with the model's extension.
  const QString file =
      QDir(window_.buildCommands().outputFolder())
          .filePath(window_.buildCommands().calcName() + link::ProgramExtension(prefs.model));
  link::SendRequest request;
  link::SendFile sendFile;
  std::string error;
  if (!link::ReadSendFile(file.toStdString(), sendFile, error)) {
    failed(title, {link::LinkError::Failed, error});
    return false;
  }
  request.files.push_back(std::move(sendFile));
  // Run after sending when either Send and Run was chosen or the settings ask for it.
  request.run = run || prefs.runAfterSend;
  const link::LinkSettings settings = prefs.link;
  window_.outputWindow()->info("Sending to the calculator over the " +
                               std::string(link::InfoOf(settings.cable).title) + " cable...");
  return start(settings, std::move(request), title,
               [this, settings](const link::SendOutcome& outcome, auto*) {
                 if (outcome.exitStatus != 0) return;
                 std::string ignored;
                 // Settings are saved only after a successful send. A failure to save them is not
                 // shown.
                 link::SaveLinkSettings(settings, ignored);  // the cable of the last successful send
                 window_.showStatus(QStringLiteral("Sent to the calculator"));
               });
}

bool SendCommands::readScreen() {
  const LinkPreferences prefs = preferences();
  link::SendRequest request;
  request.screen = true;
  const QString folder = window_.buildCommands().outputFolder();
  // The folder may not exist before a build, and the screen file is written there.
  QDir().mkpath(folder);
  const QString file =
      QDir(folder).filePath(window_.buildCommands().calcName() + QStringLiteral("_screen.png"));
  request.screenFile = file.toStdString();
  return start(prefs.link, std::move(request), QStringLiteral("Calculator Screen"),
               [this, file](const link::SendOutcome& outcome, const link::Screenshot* shot) {
                 if (outcome.exitStatus != 0 || !shot) return;
                 // screenWindow_ is a QPointer, so it is null again once the window has been
                 // deleted, and a new one is made.
                 if (!screenWindow_) screenWindow_ = new CalculatorScreenWindow(&window_);
                 screenWindow_->show(*shot, file);
               });
}

void SendCommands::testLink(const link::LinkSettings& settings,
                            std::function<void(bool, const QString&)> done) {
  link::SendRequest request;
  // The test only lists the calculator's variables, so a listing that succeeds proves the cable
  // works.
  request.list = true;
  const bool started = start(
      settings, std::move(request), QStringLiteral("Test the Link"),
      [this, done](const link::SendOutcome& outcome, auto*) {
        if (outcome.exitStatus == 0)
          done(true,
               QStringLiteral("A calculator answers on this cable: the output window lists its variables."));
        else
          done(false, QString::fromStdString(outcome.status.message));
      },
      false);
  // start fails only when a transfer is under way, and `done` still gets an answer.
  if (!started)
    done(false, QStringLiteral("A transfer to the calculator is under way: try again when it has ended."));
}

void SendCommands::editLinkSettings() {
  // The dialog gets a callback that runs a link test with the settings it shows.
  LinkSettingsDialog dialog(
      preferences(), [this](const link::LinkSettings& s, auto done) { testLink(s, std::move(done)); },
      &window_);
  if (dialog.exec() != QDialog::Accepted) return;
  QString error;
  // Saved only when the dialog was accepted, and a save that fails is shown in a box.
  if (!SaveLinkPreferences(window_.settings(), dialog.preferences(), error))
    QMessageBox::critical(&window_, dialog.windowTitle(), error);
}

}  // namespace zub::ide
