#include "ide/build_commands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <filesystem>

#include "assembler/executable.h"
#include "ide/editor_modules.h"
#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/output_window.h"
#include "ide/properties_dialog.h"
#include "ide/run_window.h"
#include "ide/source_editor.h"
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
  return OutputFolder(window_.outputProperties(), window_.projectFile(), firstModule, UnsavedProgramFolder());
}

ProjectSettings BuildCommands::settings() const {
  const OutputProperties& properties = window_.outputProperties();
  ProjectSettings settings;
  settings.name = properties.name;
  settings.comment = properties.comment;
  settings.ti89 = properties.ti89;
  settings.ti92p = properties.ti92p;
  settings.outputDir = outputFolder().toStdString();
  return settings;
}

bool BuildCommands::compile() {
  const ProjectSettings settings = this->settings();
  QDir().mkpath(QString::fromStdString(settings.outputDir));

  OutputWindow* output = window_.outputWindow();
  output->show();
  output->raise();
  ProjectItems items;
  if (!window_.projectFile().isEmpty()) {
    // The pictures are read afresh: they may have been drawn again.
    ImportResult imported =
        ImportProjectItems(window_.project().contents, window_.projectFile().toStdString());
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
  EditorModules modules(window_.moduleWindows());
  const bool written = compiler_.Compile(modules, settings, items);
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
  window_.showStatus(QStringLiteral("Running: the simulator window takes the keys"));
  return true;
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
}

void BuildCommands::properties() {
  PropertiesDialog dialog(window_.outputProperties(), &window_);
  dialog.exec();
  // Kept however the dialog was closed: it closes only on valid values.
  window_.outputProperties() = dialog.values();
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
