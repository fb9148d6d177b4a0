// Benchmark (not a test): what a user of zubide waits for, offscreen.
//   - opening a 32 KB module and colouring all of it,
//   - typing one character into it (the edit, the keyword check, the
//     restyling and the repaint of the window), also while the program is
//     checked for errors as you type on a worker thread, and that check,
//   - the time the check takes and its share of the GUI thread,
//   - Compile of the largest sample, from the module windows to the
//     executables, and of each sample project with its pictures.
// Each is timed several times; the median and the slowest are printed.
//
//   build/ide_bench
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/live_check.h"
#include "ide/main_window.h"
#include "ide/project_commands.h"
#include "ide/source_editor.h"

namespace {

using zub::ide::MainWindow;

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-48s median %8.2f ms   slowest %8.2f ms   (%zu runs)\n", what, ms[ms.size() / 2], ms.back(),
              ms.size());
}

double Time(const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// A module of at least `size` bytes: the sample programs one after the
// other, as often as it takes.
QByteArray LargeModule(qsizetype size) {
  QByteArray samples;
  for (const QString& file : QDir(zub::ide::SamplesFolder()).entryList({"*.zub"}, QDir::Files)) {
    QFile in(zub::ide::SamplesFolder() + "/" + file);
    if (in.open(QIODevice::ReadOnly)) samples += in.readAll() + "\r\n";
  }
  QByteArray text;
  while (text.size() < size) text += samples;
  return text;
}

// The sample with the most source text: a project (its folder's modules)
// or a single module. Returns what FileCommands::openPaths takes.
QStringList LargestSample(qint64& bytes) {
  const QDir samples(zub::ide::SamplesFolder());
  QStringList best;
  bytes = 0;
  for (const QString& file : samples.entryList({"*.zub"}, QDir::Files)) {
    const qint64 size = QFileInfo(samples.filePath(file)).size();
    if (size > bytes) bytes = size, best = {samples.filePath(file)};
  }
  for (const QString& folder : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir dir(samples.filePath(folder));
    qint64 size = 0;
    QStringList modules;
    for (const QString& file : dir.entryList({"*.zub"}, QDir::Files, QDir::Name)) {
      size += QFileInfo(dir.filePath(file)).size();
      modules.append(dir.filePath(file));
    }
    const QStringList projects = dir.entryList({"*.zubproj"}, QDir::Files);
    if (size > bytes)
      bytes = size, best = projects.isEmpty() ? modules : QStringList{dir.filePath(projects.first())};
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
  MainWindow window(settings);
  window.resize(1000, 760);
  window.show();

  const QByteArray module = LargeModule(32 * 1024);
  const QString path = dir.filePath("large.zub");
  {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(module) != module.size()) return 1;
  }

  std::vector<double> open;
  for (int run = 0; run < 15; ++run) {
    open.push_back(Time([&] {
      zub::ide::ModuleWindow* opened = window.fileCommands().openFile(path);
      opened->editor()->SendScintilla(QsciScintilla::SCI_COLOURISE, 0ul, -1l);
      QCoreApplication::processEvents();
    }));
    for (zub::ide::ModuleWindow* opened : window.moduleWindows()) opened->close();
    QCoreApplication::processEvents();
  }
  std::printf("module of %lld bytes, %d lines\n", static_cast<long long>(module.size()),
              static_cast<int>(module.count('\n')));
  Report("open and colour the module", open);

  zub::ide::ModuleWindow* opened = window.fileCommands().openFile(path);
  opened->showMaximized();
  zub::ide::SourceEditor* editor = opened->editor();
  editor->setFocus();
  editor->setCursorPosition(editor->lines() / 2, 0);
  editor->ensureCursorVisible();
  QCoreApplication::processEvents();
  std::vector<double> typing;
  const char keys[] = "x = total + 1 ";
  for (int run = 0; run < 100; ++run) {
    const char key = keys[run % (sizeof keys - 1)];
    typing.push_back(Time([&] {
      QTest::keyClick(editor, key);
      QCoreApplication::processEvents();
      editor->viewport()->repaint();
    }));
  }
  Report("type one character (edit, restyle, repaint)", typing);

  // Errors as you type: a check of the whole program starts (its texts
  // taken on the GUI thread), runs on a worker thread while characters are
  // typed, and its markers are shown on the GUI thread.
  zub::ide::LiveCheck& live = window.liveCheck();
  // Waits for the check that was started; the round of events that shows
  // its markers is timed into `show`.
  const auto waitForCheck = [&](int done, double* show) {
    while (live.checksDone() == done) {
      QElapsedTimer round;
      round.start();
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      if (live.checksDone() != done && show) *show = static_cast<double>(round.nsecsElapsed()) / 1e6;
    }
  };
  std::vector<double> start, typingDuringCheck, check, show;
  for (int run = 0; run < 20; ++run) {
    // A check alone: its time from start to markers shown.
    int done = live.checksDone();
    double showMs = 0;
    QElapsedTimer whole;
    whole.start();
    start.push_back(Time([&] { live.checkNow(); }));
    waitForCheck(done, &showMs);
    check.push_back(static_cast<double>(whole.nsecsElapsed()) / 1e6);
    show.push_back(showMs);
    // Characters typed while a check runs (and ends).
    done = live.checksDone();
    live.checkNow();
    for (int key = 0; key < 5; ++key) {
      const char c = keys[(run * 5 + key) % (sizeof keys - 1)];
      typingDuringCheck.push_back(Time([&] {
        QTest::keyClick(editor, c);
        QCoreApplication::processEvents();
        editor->viewport()->repaint();
      }));
    }
    waitForCheck(done, nullptr);
  }
  std::printf("errors as you type: %d messages in the module\n",
              static_cast<int>(editor->diagnostics().size()));
  Report("  start a check (texts taken, GUI thread)", start);
  Report("  type one character while a check runs", typingDuringCheck);
  Report("  a check, start to markers shown", check);
  Report("  show its markers (GUI thread)", show);
  live.setEnabled(false);
  opened->markUnmodified();
  opened->close();
  QCoreApplication::processEvents();

  qint64 bytes = 0;
  const QStringList sample = LargestSample(bytes);
  window.fileCommands().openPaths(sample);
  window.outputProperties().outputFolder = dir.filePath("out");
  std::vector<double> compile;
  bool written = true;
  for (int run = 0; run < 15; ++run)
    compile.push_back(Time([&] { written = written && window.buildCommands().compile(); }));
  std::printf("largest sample: %s (%lld bytes of modules)\n", qPrintable(sample.join(", ")),
              static_cast<long long>(bytes));
  Report(written ? "Compile it" : "Compile it (FAILED)", compile);
  for (zub::ide::ModuleWindow* module : window.moduleWindows()) module->markUnmodified();

  // A project with pictures: each Compile reads its PNG files again.
  const QDir samples(zub::ide::SamplesFolder());
  for (const QString& folder : samples.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    const QDir project(samples.filePath(folder));
    const QStringList files = project.entryList({"*.zubproj"}, QDir::Files);
    if (files.isEmpty()) continue;
    if (!window.projectCommands().openProject(project.filePath(files.first()))) return 1;
    window.outputProperties().outputFolder = dir.filePath("out");
    std::vector<double> times;
    for (int run = 0; run < 15; ++run)
      times.push_back(Time([&] { written = written && window.buildCommands().compile(); }));
    std::printf("project: %s\n", qPrintable(project.filePath(files.first())));
    Report(written ? "Compile it, pictures included" : "Compile it (FAILED)", times);
  }
  return written ? 0 : 1;
}
