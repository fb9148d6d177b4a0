// Build, Send to Calculator (F8) and Send and Run (Ctrl+F8), Tools, Link
// Settings and Tools, Calculator Screen, against a stand-in calculator (the
// real link is tested end to end by send/tests/tiemu_link_test.sh): what
// goes over the link, the output window, the progress bar, Cancel, and the
// messages of a failure.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <thread>

#include "ide/calculator_screen_window.h"
#include "ide/file_commands.h"
#include "ide/link_settings_dialog.h"
#include "ide/output_window.h"
#include "ide/send_commands.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"
#include "send/link_settings.h"
#include "send/tests/fake_calculator.h"

namespace zub::ide::test {

namespace {

// Upper bound in milliseconds for every wait on a finished signal or a QTRY check in this file: 30
// seconds.
constexpr int kWait = 30000;  // ms

using Calls = std::vector<std::string>;

// A stand-in that leaves its calls behind when the commands let it go.
struct RecordedFake : link::fakes::FakeCalculator {
  // Only keeps the pointer, so the list it points to must outlive the fake; each test passes its
  // own local `calls`, which is declared before the Ide.
  explicit RecordedFake(Calls* out) : out_(out) {}
  // Overwrites *out_ with everything this fake recorded, and only when it is destroyed. A test
  // reads `calls` after its commands have released the fake, and a second transfer replaces the
  // first one's list instead of appending to it.
  ~RecordedFake() override { *out_ = calls; }
  Calls* out_;
};

// A send that goes on, step by step, until it is cancelled.
struct EndlessSend : RecordedFake {
  using RecordedFake::RecordedFake;
  // Must be set by the factory before send runs, because the loop writes through it without a
  // check.
  std::atomic<bool>* started = nullptr;
  // Records the send, then reports progress and sleeps 5 ms per step until cancelled() turns true.
  // `done` wraps modulo the data size, so with 4 bytes it goes 0, 1, 2, 3, 0, and so on. It ends
  // only with LinkError::Cancelled and the text "Cancelled.", which is what the tests look for in
  // the output window.
  link::LinkStatus send(const link::SendFile& file) override {
    calls.push_back("send " + file.name);
    for (std::uint64_t done = 0; !cancelled(); done = (done + 1) % file.data.size()) {
      if (progress_) progress_({done, file.data.size(), 100});
      *started = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return {link::LinkError::Cancelled, "Cancelled."};
  }
};

// A four-line program with CRLF line ends that ends in WaitKey; every test that sends compiles
// this.
const QByteArray kProgram =
    "Procedure MAIN:\r\n"
    "  Clear\r\n"
    "  Locate 1, 1, \"Hi\", 1\r\n"
    "  WaitKey\r\n";

// Decodes kProgram as Latin-1 into a new module's editor, so the send commands have a module to
// compile.
ModuleWindow* TypeProgram(MainWindow& main) {
  ModuleWindow* module = main.fileCommands().newModule();
  module->editor()->setText(QString::fromLatin1(kProgram));
  return module;
}

// Checks count() first because the signal may already have been emitted before this is called;
// wait alone would then block for all of kWait and report false.
bool Finished(QSignalSpy& spy) {
  return spy.count() > 0 || spy.wait(kWait);
}

// Matches a substring of any line of the output window; with no lines it is false.
bool OutputHas(MainWindow& main, const QString& text) {
  for (const QString& line : main.outputWindow()->lines())
    if (line.contains(text)) return true;
  return false;
}

}  // namespace

// Each slot makes its own Ide and gives SendCommands a factory that returns a recording fake. It
// triggers an action, waits for `finished`, whose first argument is the success flag, and then
// compares the recorded calls.
class SendTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // F8 compiles and sends the TI-89 executable; the cable is remembered.
  void sendCompilesAndSends() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    link::LinkSettings used;
    // Captures the settings the commands built the calculator with, so the test can check the
    // cable read from the saved preferences.
    commands.setCalculatorFactory([&](const link::LinkSettings& s) {
      used = s;
      return std::make_unique<RecordedFake>(&calls);
    });
    QString error;
    // TiEmu cable on port 0, TI-89, no run after sending: only connect and send are expected.
    QVERIFY(
        SaveLinkPreferences(main.settings(), {{link::Cable::TiEmu, 0}, link::Family::TI89, false}, error));
    TypeProgram(main);
    QCOMPARE(commands.sendAction()->shortcut(), QKeySequence(Qt::Key_F8));
    QCOMPARE(commands.sendAndRunAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F8));
    QVERIFY(main.menu("mnuBuild")->actions().contains(commands.sendAction()));
    QSignalSpy finished(&commands, &SendCommands::finished);
    commands.sendAction()->trigger();
    // Checked straight after trigger, before waiting, so the transfer must still be running: busy,
    // Send disabled, progress bar shown.
    QVERIFY(commands.busy());
    QVERIFY(!commands.sendAction()->isEnabled());
    QVERIFY(commands.progressBar()->isVisible());
    QVERIFY(Finished(finished));
    QCOMPARE(finished.first().first().toBool(), true);
    // Exactly two calls, and no run, because run-after-send is off and plain Send was used.
    QCOMPARE(calls, (Calls{"connect 89", "send main\\myprojct"}));
    QCOMPARE(used.cable, link::Cable::TiEmu);
    QVERIFY2(OutputHas(main, "main\\myprojct is on the TI-89"),
             qPrintable(main.outputWindow()->lines().join('\n')));
    QVERIFY(OutputHas(main, "COMPILATION SUCCEED"));
    QVERIFY(!commands.progressBar()->isVisible());
    QVERIFY(commands.sendAction()->isEnabled());
    // Reads the cable back from the shared link settings, so SaveLinkPreferences must have written
    // it there.
    QCOMPARE(link::LoadLinkSettings().cable, link::Cable::TiEmu);
  }

  // Ctrl+F8, or "Run after sending", starts the program; the TI-92 Plus
  // takes the .9xz.
  void sendAndRunStartsTheProgram() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    commands.setCalculatorFactory([&](const link::LinkSettings&) {
      auto fake = std::make_unique<RecordedFake>(&calls);
      // The fake answers as a TI-92 Plus so that it matches the saved family.
      fake->answers = link::Family::TI92Plus;
      return fake;
    });
    QString error;
    QVERIFY(SaveLinkPreferences(main.settings(), {{}, link::Family::TI92Plus, false}, error));
    TypeProgram(main);
    QSignalSpy finished(&commands, &SendCommands::finished);
    commands.sendAndRunAction()->trigger();
    QVERIFY(Finished(finished));
    // Ctrl+F8 adds the run even though the saved preference leaves run-after-send off.
    QCOMPARE(calls, (Calls{"connect 92", "send main\\myprojct", "run main\\myprojct"}));
    QVERIFY(OutputHas(main, "is on the TI-92 Plus"));

    // Now run-after-send is on, so plain Send must run too. `calls` holds only the new fake's
    // list, so back() belongs to this second transfer.
    QVERIFY(SaveLinkPreferences(main.settings(), {{}, link::Family::TI92Plus, true}, error));
    finished.clear();
    commands.sendAction()->trigger();
    QVERIFY(Finished(finished));
    QCOMPARE(calls.back(), std::string("run main\\myprojct"));
  }

  // A failure: in the output window, the status bar and a message box.
  void failureSaysWhatToDo() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    commands.setCalculatorFactory([&](const link::LinkSettings&) {
      auto fake = std::make_unique<RecordedFake>(&calls);
      // Fails the connect call with this error; the same text must reach both the output window
      // and the message box unchanged.
      fake->fails["connect"] = {link::LinkError::NotAnswering, "The TI-89 does not answer. Is it on?"};
      return fake;
    });
    TypeProgram(main);
    QSignalSpy finished(&commands, &SendCommands::finished);
    commands.sendAction()->trigger();
    QVERIFY2(Finished(finished), qPrintable(main.outputWindow()->lines().join('\n')));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(OutputHas(main, "The TI-89 does not answer. Is it on?"));
    QMessageBox* box = main.findChild<QMessageBox*>("msgLinkError");
    QVERIFY(box);
    QCOMPARE(box->text(), QString("The TI-89 does not answer. Is it on?"));
    // Closed so that the box does not outlive the check.
    box->close();
  }

  // Nothing goes over the link when the model's executable is not built.
  void modelNotBuiltIsRefused() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    // Counts calls to the factory; 0 shows the send was refused before any calculator was made.
    int made = 0;
    Calls calls;
    commands.setCalculatorFactory([&](const link::LinkSettings&) {
      ++made;
      return std::make_unique<RecordedFake>(&calls);
    });
    QString error;
    QVERIFY(SaveLinkPreferences(main.settings(), {{}, link::Family::TI92Plus, false}, error));
    // The TI-92 Plus executable is switched off while the link preferences ask for a TI-92 Plus.
    main.outputProperties().ti92p = false;
    TypeProgram(main);
    QVERIFY(!commands.send(false));
    QCOMPARE(made, 0);
    QVERIFY(OutputHas(main, "The program is not built for the TI-92 Plus"));
    // The box may or may not be shown here; it is closed only if it exists.
    if (auto* box = main.findChild<QMessageBox*>("msgLinkError")) box->close();
  }

  // Cancel stops a transfer under way.
  void cancelStopsTheTransfer() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    // Written by the send loop and polled by QTRY on the test's thread, hence atomic.
    std::atomic<bool> started = false;
    commands.setCalculatorFactory([&](const link::LinkSettings&) {
      auto fake = std::make_unique<EndlessSend>(&calls);
      fake->started = &started;
      return fake;
    });
    TypeProgram(main);
    QSignalSpy finished(&commands, &SendCommands::finished);
    commands.sendAction()->trigger();
    // Waits until the loop has run at least once and a progress report has set the bar's maximum,
    // so Cancel hits a transfer under way.
    QTRY_VERIFY_WITH_TIMEOUT(started, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(commands.progressBar()->maximum() > 0, kWait);
    QVERIFY(commands.cancelAction()->isEnabled());
    commands.cancelAction()->trigger();
    QVERIFY(Finished(finished));
    QCOMPARE(finished.first().first().toBool(), false);
    QVERIFY(OutputHas(main, "Cancelled."));
    // A cancel ends with no message box, unlike a failure.
    QVERIFY(!main.findChild<QMessageBox*>("msgLinkError"));
    QVERIFY(!commands.cancelAction()->isEnabled());
  }

  // Closing the window during a transfer cancels it and waits for it.
  void closingDuringATransferEndsIt() {
    // Both are declared outside the Ide's scope, because the fake writes `calls` in its destructor
    // after the Ide is gone.
    Calls calls;
    std::atomic<bool> started = false;
    {
      Ide ide;
      MainWindow& main = ide.window();
      main.sendCommands().setCalculatorFactory([&](const link::LinkSettings&) {
        auto fake = std::make_unique<EndlessSend>(&calls);
        fake->started = &started;
        return fake;
      });
      TypeProgram(main);
      main.sendCommands().sendAction()->trigger();
      QTRY_VERIFY_WITH_TIMEOUT(started, kWait);
    }
    // Can only pass if destroying the Ide destroyed the endless fake, which returns only after
    // cancellation; closing must therefore have cancelled the transfer and waited for it.
    QCOMPARE(calls.back(), std::string("send myprojct"));
  }

  // Tools, Calculator Screen: the screen saved beside the executables and shown.
  void calculatorScreenIsSavedAndShown() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    commands.setCalculatorFactory([&](const link::LinkSettings&) {
      auto fake = std::make_unique<RecordedFake>(&calls);
      // Darkens row 30 from x = 20 to 59 in a 160-wide buffer; (20, 30) is index 30 * 160 + 20 =
      // 4820.
      for (int x = 20; x < 60; ++x) fake->shot.dark[30 * 160 + x] = 1;
      return fake;
    });
    QVERIFY(main.findChild<QMenu*>("mnuTools")->actions().contains(commands.screenAction()));
    QSignalSpy finished(&commands, &SendCommands::finished);
    commands.screenAction()->trigger();
    QVERIFY(Finished(finished));
    // The screen is taken with no family required, then one screen call.
    QCOMPARE(calls, (Calls{"connect any", "screen"}));
    CalculatorScreenWindow* window = commands.screenWindow();
    QVERIFY(window && window->isVisible());
    const QImage& image = window->image();
    QCOMPARE(image.size(), QSize(160, 100));
    QCOMPARE(qGray(image.pixel(20, 30)), 0);
    // x = 60 is just past the dark run, so it must come out white.
    QCOMPARE(qGray(image.pixel(60, 30)), 255);
    QVERIFY(window->savedAs().endsWith("myprojct_screen.png"));
    QImage saved(window->savedAs());
    QCOMPARE(saved.size(), QSize(160, 100));
    // Checks the file on disk, at the last dark pixel, x = 59.
    QCOMPARE(qGray(saved.pixel(59, 30)), 0);
  }

  // Tools, Link Settings: Test checks the link of the settings shown; OK
  // keeps them (the cable in link.conf, shared with zubsend).
  void linkSettingsTestAndKeep() {
    Ide ide;
    MainWindow& main = ide.window();
    SendCommands& commands = main.sendCommands();
    Calls calls;
    link::LinkSettings tested;
    commands.setCalculatorFactory([&](const link::LinkSettings& s) {
      tested = s;
      return std::make_unique<RecordedFake>(&calls);
    });
    QString testResult;
    // Runs when the dialog opened by the trigger below becomes modal, and fills it in the way a
    // user would.
    WhenModal([&](QWidget* widget) {
      auto* dialog = qobject_cast<LinkSettingsDialog*>(widget);
      QVERIFY(dialog);
      // Picks the cable by the item's data, not by its position in the list.
      dialog->cableBox()->setCurrentIndex(dialog->cableBox()->findData("graylink"));
      dialog->portBox()->setValue(3);
      // Index 1 is the family kept at the end: TI-92 Plus.
      dialog->modelBox()->setCurrentIndex(1);
      dialog->runAfterSendBox()->setChecked(true);
      QTest::mouseClick(dialog->testButton(), Qt::LeftButton);
      // The Test button stays disabled while the test runs and is enabled again when it ends.
      QTRY_VERIFY_WITH_TIMEOUT(dialog->testButton()->isEnabled(), kWait);
      testResult = dialog->testResult()->text();
      dialog->accept();
    });
    commands.linkSettingsAction()->trigger();
    QVERIFY2(testResult.contains("A calculator answers"), qPrintable(testResult));
    // Test used the values shown in the dialog, not the saved ones.
    QCOMPARE(tested, (link::LinkSettings{link::Cable::GrayLink, 3}));
    QCOMPARE(calls, (Calls{"connect any", "list"}));
    const LinkPreferences kept = commands.preferences();
    QCOMPARE(kept, (LinkPreferences{{link::Cable::GrayLink, 3}, link::Family::TI92Plus, true}));
    // Only the cable and port go to the shared settings; the family and run-after-send are kept in
    // the IDE's preferences.
    QCOMPARE(link::LoadLinkSettings(), (link::LinkSettings{link::Cable::GrayLink, 3}));
  }
};

ZUB_IDE_TEST(SendTest, "send")

}  // namespace zub::ide::test

#include "send_test.moc"
