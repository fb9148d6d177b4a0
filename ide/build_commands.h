// The Build commands: Compile (the executables go to the project's output
// folder and every message to the output window), Run (compiles, then runs
// the program in the simulator window) and Output Properties. A message
// that names a line leads to it, a run-time fault's too.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "library/image_import.h"
#include "translator/compiler.h"

namespace zub::ide {

class MainWindow;
class RunWindow;
struct ProgramModule;
struct OutputProperties;

// Where the executables go: the folder of the project file, else of the
// first module that has a file, else `fallback`; an output folder in the
// properties is taken from there (an absolute one as it stands).
QString OutputFolder(const OutputProperties& properties, const QString& projectFile,
                     const QString& firstModuleFile, const QString& fallback);

// `folder` when the executables may go there; `fallback` when it lies in
// the shipped samples folder `samples` (kept as shipped) or cannot be
// written.
QString WritableOutputFolder(const QString& folder, const QString& samples, const QString& fallback);

// Where the executables of a program that was never saved go: the folder
// ZUB in the user's documents.
QString UnsavedProgramFolder();

class BuildCommands : public QObject {
  Q_OBJECT

 public:
  explicit BuildCommands(MainWindow& window);

  // Compiles the program (the project's modules, else every open module
  // window); true when the executables were written.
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
  // The name on the calculator of the next compilation: the one given, else
  // one made of the project's or the first module's file name.
  QString calcName() const;
  // Shows a 1-based line of a module (opening its file when no window has it).
  void showSource(const QString& module, int line);

 signals:
  // Run made the simulator window (once).
  void runWindowCreated(zub::ide::RunWindow* window);

 private:
  ProjectSettings settings() const;
  ImportResult importPictures();
  void noteSecondMain(const QList<ProgramModule>& modules);
  void runEnded(const QString& module, int line, const QString& text, Severity severity);

  MainWindow& window_;
  Compiler compiler_;
  QPointer<RunWindow> runWindow_;
  bool busy_ = false;
};

}  // namespace zub::ide
