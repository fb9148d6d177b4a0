#include "ide/build_commands.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStatusBar>
#include <filesystem>
#include <thread>

#include "assembler/executable.h"
#include "ide/app_paths.h"
#include "ide/calc_name.h"
#include "ide/editor_modules.h"
#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/picture_windows.h"
#include "ide/project_commands.h"
#include "ide/program_modules.h"
#include "ide/properties_dialog.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"
#include "ide/window_placement.h"
#include "library/image_import.h"
#include "sim/loader.h"

namespace zub::ide {

QString OutputFolder(const OutputProperties& properties, const QString& projectFile,
                     const QString& firstModuleFile, const QString& fallback) {
  QString base = fallback;
  if (!projectFile.isEmpty())
    base = QFileInfo(projectFile).absolutePath();
  else if (!firstModuleFile.isEmpty())
    base = QFileInfo(firstModuleFile).absolutePath();
  if (properties.outputFolder.isEmpty()) return base;
  return QDir::cleanPath(QDir(base).absoluteFilePath(properties.outputFolder));
}

QString WritableOutputFolder(const QString& folder, const QString& samples, const QString& fallback) {
  // The folder, or the nearest one above it that exists, tells whether the
  // executables can go there.
  QFileInfo place(folder);
  while (!place.exists() && !place.isRoot() && place.absolutePath() != place.absoluteFilePath())
    place = QFileInfo(place.absolutePath());
  const QString canonical = place.canonicalFilePath();
  const QString shipped = samples.isEmpty() ? QString() : QFileInfo(samples).canonicalFilePath();
  const bool inSamples =
      !shipped.isEmpty() && (canonical == shipped || canonical.startsWith(shipped + QLatin1Char('/')));
  if (inSamples || !place.isDir() || !place.isWritable()) return fallback;
  return folder;
}

QString UnsavedProgramFolder() {
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) documents = QDir::homePath();
  return QDir(documents).filePath(QStringLiteral("ZUB"));
}

BuildCommands::BuildCommands(MainWindow& window)
    : QObject(&window), window_(window), compiler_(*window.outputWindow()) {
  connect(window.action("mnuCompile"), &QAction::triggered, this, &BuildCommands::compile);
  connect(window.action("mnuProp"), &QAction::triggered, this, &BuildCommands::properties);
  connect(window.outputWindow(), &OutputWindow::sourceRequested, this, &BuildCommands::showSource);
  connect(window.action("mnuRun"), &QAction::triggered, this, &BuildCommands::run);
}

QString BuildCommands::outputFolder() const {
  QString firstModule;
  for (ModuleWindow* window : window_.moduleWindows()) {
    if (!window->fileName().isEmpty()) {
      firstModule = window->fileName();
      break;
    }
  }
  const QString folder =
      OutputFolder(window_.outputProperties(), window_.projectFile(), firstModule, UnsavedProgramFolder());
  return WritableOutputFolder(folder, SamplesFolder(), UnsavedProgramFolder());
}

QString BuildCommands::calcName() const {
  const OutputProperties& properties = window_.outputProperties();
  if (!properties.name.empty()) return QString::fromStdString(properties.name);
  if (!window_.projectFile().isEmpty()) return DefaultCalcName(window_.projectFile());
  for (ModuleWindow* window : window_.moduleWindows())
    if (!window->fileName().isEmpty()) return DefaultCalcName(window->fileName());
  return DefaultCalcName({});
}

ProjectSettings BuildCommands::settings() const {
  const OutputProperties& properties = window_.outputProperties();
  ProjectSettings settings;
  settings.name = calcName().toStdString();
  settings.comment = properties.comment;
  settings.ti89 = properties.ti89;
  settings.ti92p = properties.ti92p;
  settings.outputDir = outputFolder().toStdString();
  return settings;
}

// The pictures of a project, read on a thread of their own while the
// window goes on drawing and answering (reading many large pictures takes
// a while); Compile and Run wait meanwhile.
ImportResult BuildCommands::importPictures() {
  // A picture changed in its window is compiled as drawn, saved or not.
  QTemporaryDir drawn;
  const ProjectFile project = window_.projectCommands().pictures().withOpenPictures(
      window_.project().contents, window_.projectFile(), drawn.path());
  const std::string file = window_.projectFile().toStdString();
  QEventLoop loop;
  ImportResult imported;
  std::thread reader([&] {
    imported = ImportProjectItems(project, file);
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  QAction* compileAction = window_.action("mnuCompile");
  QAction* runAction = window_.action("mnuRun");
  const bool compileEnabled = compileAction->isEnabled(), runEnabled = runAction->isEnabled();
  compileAction->setEnabled(false);
  runAction->setEnabled(false);
  window_.showStatus(QStringLiteral("Reading the pictures..."));
  loop.exec();
  reader.join();
  compileAction->setEnabled(compileEnabled);
  runAction->setEnabled(runEnabled);
  return imported;
}

bool BuildCommands::compile() {
  if (busy_) return false;  // a Compile or Run that waits for its pictures
  busy_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{busy_};
  const ProjectSettings settings = this->settings();
  OutputWindow* output = window_.outputWindow();
  output->show();
  output->raise();
  if (const std::string problem = CheckTargets(settings); !problem.empty()) {
    output->clear();
    output->info("Compiling...");
    output->error(problem);
    output->error("Compilation FAILED..");
    window_.showStatus(QStringLiteral("Nothing to build: no calculator is chosen in Output Properties"));
    return false;
  }
  QDir().mkpath(QString::fromStdString(settings.outputDir));
  const ProgramModules program = ModulesToBuild(window_);
  output->setHeading(ProgramHeading(program.modules, window_.projectFile()));
  if (!program.error.isEmpty()) {
    output->clear();
    output->info("Compiling...");
    output->error(program.error.toStdString());
    output->error("Compilation FAILED..");
    window_.showStatus(QStringLiteral("A module of the project could not be read"));
    return false;
  }
  ProjectItems items;
  if (!window_.projectFile().isEmpty()) {
    // The pictures are read afresh: they may have been drawn again.
    ImportResult imported = importPictures();
    if (!imported.ok()) {
      output->clear();
      output->info("Compiling...");
      for (const ProjectFileError& error : imported.errors) output->error(FormatProjectFileError(error));
      output->error("Compilation FAILED..");
      window_.showStatus(QStringLiteral("The project's pictures could not be read"));
      return false;
    }
    items = std::move(imported.items);
  }
  EditorModules modules(program.modules);
  const bool written = compiler_.Compile(modules, settings, items);
  if (!written) noteSecondMain(program.modules);
  window_.showStatus(written
                         ? QStringLiteral("Compiled into %1").arg(QString::fromStdString(settings.outputDir))
                         : QStringLiteral("Compilation failed: double click a message to see its line"));
  return written;
}

bool BuildCommands::run() {
  if (!compile()) return false;
  OutputWindow* output = window_.outputWindow();
  // The executables just written, one per target, read back as the
  // simulator reads any file.
  std::vector<RunProgram> programs;
  for (const std::filesystem::path& path : ExecutablePaths(settings())) {
    std::vector<std::uint8_t> bytes;
    RunProgram program;
    std::string error;
    if (!sim::ReadExecutableFile(path.string(), bytes, error) ||
        !sim::ParseExecutable(bytes, program.executable, error)) {
      output->error(path.string() + ": " + error);
      return false;
    }
    programs.push_back(std::move(program));
  }
  if (!runWindow_) {
    runWindow_ = new RunWindow(&window_);
    connect(runWindow_, &RunWindow::ended, this, &BuildCommands::runEnded);
    emit runWindowCreated(runWindow_);
    runWindow_->adjustSize();
    ShowBeside(runWindow_, &window_);
  }
  QString error;
  if (!runWindow_->start(std::move(programs), compiler_.sourceMap(), error)) {
    output->error("The program cannot run: " + error.toStdString());
    return false;
  }
  output->info("Running...");
  output->flush();
  runWindow_->show();
  runWindow_->raise();
  runWindow_->activateWindow();
  // Shown until the run ends.
  window_.statusBar()->showMessage(QStringLiteral("Running: the simulator window takes the keys"));
  return true;
}

// Two modules with a MAIN: often a sample opened to read beside the
// program. The note after the error names the window with the first one.
void BuildCommands::noteSecondMain(const QList<ProgramModule>& modules) {
  struct Main {
    const ProgramModule* module;
    int line;
  };
  QList<Main> mains;
  for (const ProgramModule& module : modules) {
    const QByteArray text = module.window ? module.window->text() : module.fileText;
    if (const int line = MainHeaderLine(text)) mains.append({&module, line});
  }
  if (mains.size() < 2) return;
  const Main& first = mains.first();
  const QString holder = first.module->window
                             ? QStringLiteral("the window \"%1\"").arg(first.module->window->caption())
                             : QFileInfo(first.module->name).fileName();
  const QString advice = window_.projectFile().isEmpty()
                             ? QStringLiteral(
                                   "every open window is compiled as one program: close the windows "
                                   "that are not part of it, or open a project")
                             : QStringLiteral("a program has one MAIN");
  OutputWindow* output = window_.outputWindow();
  for (qsizetype i = 1; i < mains.size(); ++i) {
    Message note;
    note.text = QStringLiteral("the first Procedure MAIN: is in %1 (line %2); %3")
                    .arg(holder)
                    .arg(first.line)
                    .arg(advice)
                    .toStdString();
    note.module = first.module->name.toStdString();
    note.line = first.line;
    note.severity = Severity::Note;
    output->insert(output->rowOf(mains[i].module->name, mains[i].line), note);
  }
  output->flush();
}

RunWindow* BuildCommands::runWindow() const {
  return runWindow_;
}

// The end of a run in the output window: a fault with its source line
// leads there like a compilation error.
void BuildCommands::runEnded(const QString& module, int line, const QString& text, Severity severity) {
  Message message;
  message.text = text.toStdString();
  message.module = module.toStdString();
  message.line = line;
  message.severity = severity;
  OutputWindow* output = window_.outputWindow();
  output->add(message);
  output->flush();
  output->show();
  // "Running" goes from the status bar with the run.
  window_.showStatus(text);
}

void BuildCommands::properties() {
  OutputProperties shown = window_.outputProperties();
  const bool derived = shown.name.empty();
  if (derived) shown.name = calcName().toStdString();
  PropertiesDialog dialog(shown, &window_);
  dialog.exec();
  // Kept however the dialog was closed: it closes only on valid values. A
  // name left as it was made stays made of the program's file name.
  OutputProperties values = dialog.values();
  if (derived && values.name == shown.name) values.name.clear();
  const OutputProperties before = window_.outputProperties();
  window_.outputProperties() = values;
  if (values.name != before.name || values.comment != before.comment || values.ti89 != before.ti89 ||
      values.ti92p != before.ti92p || values.outputFolder != before.outputFolder)
    window_.projectChanged();
}

void BuildCommands::showSource(const QString& module, int line) {
  ModuleWindow* window = window_.findModuleWindow(module);
  if (!window && QFileInfo(module).isFile()) window = window_.fileCommands().openFile(module);
  if (!window) {
    window_.showStatus(QStringLiteral("%1 is not open").arg(module));
    return;
  }
  window_.activate(window);
  window->editor()->goToLine(line);
}

}  // namespace zub::ide
