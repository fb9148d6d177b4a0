// The Build commands: Compile (the executables go to the project's output
// folder and every message to the output window), Run (compiles, then runs
// the program in the simulator window) and Output Properties. A message
// that names a line leads to it, a run-time fault's too.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "translator/compiler.h"

namespace zub::ide {

class MainWindow;
class RunWindow;
struct OutputProperties;

// Where the executables go: the folder of the project file, else of the
// first module that has a file, else `fallback`; an output folder in the
// properties is taken from there (an absolute one as it stands).
QString OutputFolder(const OutputProperties& properties, const QString& projectFile,
                     const QString& firstModuleFile, const QString& fallback);

// Where the executables of a program that was never saved go: the folder
// ZUB in the user's documents.
QString UnsavedProgramFolder();

class BuildCommands : public QObject {
  Q_OBJECT

 public:
  explicit BuildCommands(MainWindow& window);

  // Compiles the open module windows; true when the executables were written.
  bool compile();
  // Compiles, then runs the program in the simulator window; true when it
  // started.
  bool run();
  // The simulator window, once Run opened it.
  RunWindow* runWindow() const;
  // The Output Properties dialog, modal.
  void properties();
  // The output folder of the next compilation.
  QString outputFolder() const;
  // Shows a 1-based line of a module (opening its file when no window has it).
  void showSource(const QString& module, int line);

 signals:
  // Run made the simulator window (once).
  void runWindowCreated(zub::ide::RunWindow* window);

 private:
  ProjectSettings settings() const;
  void runEnded(const QString& module, int line, const QString& text, Severity severity);

  MainWindow& window_;
  Compiler compiler_;
  QPointer<RunWindow> runWindow_;
};

}  // namespace zub::ide
