/*
 * Opens, creates and saves project files for the main window, and carries out the File menu's
 * project and picture commands. newProject and open both end in openProject, which checks the
 * file, closes what is open once confirmClose allows it, installs the project in the window and
 * opens each of its modules through the file commands. save either saves the project's changed
 * module windows and then the project file, or, with no project file yet, turns the open modules
 * into a new project. Every project file is written through writeProject, which parses its own
 * output back so that the next update can find each item's line. lastFolder_ holds the folder of
 * the last project opened or written and is where later dialogs start.
 */
#include "ide/project_commands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/new_project_dialog.h"
#include "ide/picture_windows.h"
#include "ide/project_edit_commands.h"
#include "ide/project_panel.h"
#include "translator/input_file.h"
#include "translator/project_file_edit.h"

namespace zub::ide {

namespace {

// Returns the chosen path, or an empty string when the dialog is cancelled or selects nothing.
// When saving, a name that does not exist yet is allowed and ".zubproj" is added if none is typed;
// when opening, the file must exist. Qt's own dialog is used, not the platform's.
QString AskProjectFile(QWidget* parent, const QString& title, const QString& folder, const QString& proposed,
                       bool saving) {
  QFileDialog dialog(parent, title, folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromLatin1(kProjectFilter));
  if (saving) {
    dialog.setDefaultSuffix(QStringLiteral("zubproj"));
    dialog.selectFile(proposed);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// `path` as the project file at `projectFile` writes it: relative to its
// folder, with '/' between folders.
std::string RelativeTo(const QString& projectFile, const QString& path) {
  // For example, project "/home/u/game/game.zubproj" and path "/home/u/game/src/a.zub" give
  // "src/a.zub"; a file beside the folder gives "../other/a.zub".
  return QDir(QFileInfo(projectFile).absolutePath()).relativeFilePath(path).toStdString();
}

}  // namespace

// Only the four File menu actions, found by object name, are connected here; the project panel's
// actions are connected by ProjectEditCommands.
ProjectCommands::ProjectCommands(MainWindow& window)
    : QObject(&window),
      window_(window),
      edits_(new ProjectEditCommands(window)),
      pictures_(new PictureWindows(window)) {
  connect(window.action("mnuFileOpenPicture"), &QAction::triggered, this, &ProjectCommands::openPicture);
  connect(window.action("mnuFileNewProject"), &QAction::triggered, this, &ProjectCommands::newProject);
  connect(window.action("mnuFileOpenProject"), &QAction::triggered, this, &ProjectCommands::open);
  connect(window.action("mnuFileSaveProject"), &QAction::triggered, this, &ProjectCommands::save);
}

bool ProjectCommands::newProject() {
  // Asked before the dialog, so cancelling leaves the current project as it is. CreateProject
  // returns an empty path on failure, with the reason in `error`.
  if (!confirmClose()) return false;
  NewProjectDialog dialog(UnsavedProgramFolder(), &window_);
  if (dialog.exec() != QDialog::Accepted) return false;
  QString error;
  const QString path = CreateProject(dialog.values(), error);
  if (path.isEmpty()) {
    QMessageBox::warning(&window_, QStringLiteral("New Project"), error);
    return false;
  }
  return openProject(path);
}

bool ProjectCommands::open() {
  // Before any project has been opened or written, lastFolder_ is empty and the dialog starts in
  // the samples folder.
  const QString folder = lastFolder_.isEmpty() ? SamplesFolder() : lastFolder_;
  const QString path = AskProjectFile(&window_, QStringLiteral("Open Project"), folder, {}, false);
  return !path.isEmpty() && openProject(path);
}

bool ProjectCommands::openProject(const QString& path) {
  // The path is made absolute, so the stored project file, the recent list and the module paths
  // resolved against it do not depend on the current folder. A file with errors is reported before
  // anything is closed, so the open windows stay as they were.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const ProjectFileResult loaded = LoadProjectFile(absolute.toStdString());
  if (!loaded.ok()) {
    QStringList problems;
    for (const ProjectFileError& error : loaded.errors)
      problems.append(QString::fromStdString(FormatProjectFileError(error)));
    QMessageBox::warning(&window_, QStringLiteral("Open Project"), problems.join('\n'));
    return false;
  }
  // The project's modules take the place of those open.
  if (!confirmClose()) return false;
  // Returns false at the first window that will not close; the windows before it in the list are
  // already closed, and the previous project is still set.
  for (ModuleWindow* module : window_.moduleWindows())
    if (!module->close()) return false;

  window_.setProject({absolute, loaded.project});
  window_.outputProperties() = PropertiesOf(loaded.project);
  lastFolder_ = QFileInfo(absolute).absolutePath();
  // Modules open in the file's order. Each one is resolved against the project file's folder and
  // normalised, e.g. "src/../a.zub" becomes "<folder>/a.zub".
  for (const std::string& module : loaded.project.modules)
    window_.fileCommands().openFile(QString::fromStdString(
        ProjectRelativePath(absolute.toStdString(), module).lexically_normal().string()));
  window_.fileCommands().rememberRecent(absolute);
  return true;
}

bool ProjectCommands::save() {
  const IdeProject& current = window_.project();
  if (current.file.isEmpty()) return saveAsNewProject();
  // The windows of the project's modules; other open files are not part of it.
  for (const std::string& module : current.contents.modules) {
    // Normalised in the same way as in openProject, so findModuleWindow can match the window.
    // Unchanged or closed modules are skipped, and the first failed save stops before the project
    // file is written.
    const QString path = QString::fromStdString(
        ProjectRelativePath(current.file.toStdString(), module).lexically_normal().string());
    if (ModuleWindow* window = window_.findModuleWindow(path); window && window->isModified())
      if (!window_.fileCommands().saveWindow(*window)) return false;
  }
  return writeProject(current.file, contents());
}

// A program without project file becomes one: its open modules are saved
// and listed in a new project file.
bool ProjectCommands::saveAsNewProject() {
  // Saving the modules first lets the new project list the files they have; a false result ends
  // the command before a project name is asked for.
  if (!window_.fileCommands().save()) return false;
  QString folder = lastFolder_;
  // The dialog starts in the folder of the first open module window, or in lastFolder_ when none
  // is open.
  for (ModuleWindow* module : window_.moduleWindows()) {
    folder = QFileInfo(module->fileName()).absolutePath();
    break;
  }
  const QString proposed = window_.buildCommands().calcName() + ".zubproj";
  QString path = AskProjectFile(&window_, QStringLiteral("Save Project"), folder, proposed, true);
  if (path.isEmpty()) return false;
  path = QFileInfo(path).absoluteFilePath();
  ProjectFile project = contents();
  // The module list is rebuilt from the open module windows, in their order, as paths relative to
  // the new project file.
  project.modules.clear();
  for (ModuleWindow* module : window_.moduleWindows())
    project.modules.push_back(RelativeTo(path, module->fileName()));
  return writeProject(path, project);
}

ProjectFile ProjectCommands::contents() const {
  const OutputProperties& properties = window_.outputProperties();
  // Starts from the window's current project (its modules, tiles and bitmaps). The name and output
  // properties are then taken from the window, so these are the values a save writes.
  ProjectFile project = window_.project().contents;
  project.name = window_.buildCommands().calcName().toStdString();
  project.comment = properties.comment;
  project.ti89 = properties.ti89;
  project.ti92p = properties.ti92p;
  project.output = properties.outputFolder.toStdString();
  return project;
}

bool ProjectCommands::writeProject(const QString& path, const ProjectFile& project) {
  // A device or a pipe is never replaced by a file.
  if (const std::string kind = SpecialFileKind(path.toStdString()); !kind.empty()) {
    QMessageBox::warning(
        &window_, QStringLiteral("Save Project"),
        QStringLiteral("%1 cannot be written: it is %2, not a file").arg(path, QString::fromStdString(kind)));
    return false;
  }
  // A file written by hand keeps its comments and layout: only the values
  // that changed are written again.
  QByteArray old;
  QFile file(path);
  // At most one byte more than kMaxProjectFileBytes is read. A file longer than the limit is then
  // seen as too long and written fresh with ProjectFileText instead of being updated in place.
  const bool hadText = QFileInfo(path).isFile() && file.open(QIODevice::ReadOnly);
  if (hadText) old = file.read(static_cast<qint64>(kMaxProjectFileBytes) + 1);
  file.close();
  const std::string before(old.constData(), static_cast<std::size_t>(old.size()));
  const std::string text = hadText && old.size() <= static_cast<qsizetype>(kMaxProjectFileBytes)
                               ? UpdatedProjectFileText(before, project)
                               : ProjectFileText(project);
  // Text that is unchanged is not written again. QSaveFile writes to a temporary file and replaces
  // the target only on commit, so a failed write leaves the old file in place.
  if (!hadText || text != before) {
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()) ||
        !out.commit()) {
      QMessageBox::warning(&window_, QStringLiteral("Save Project"),
                           QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString()));
      return false;
    }
  }
  // Read back, so that its items know their lines for the next save.
  ProjectFileResult saved = ParseProjectFile(text, path.toStdString());
  // If its own output does not parse, the project as given is kept instead.
  window_.setProject({path, saved.ok() ? saved.project : project, false});
  lastFolder_ = QFileInfo(path).absolutePath();
  window_.fileCommands().rememberRecent(path);
  window_.showStatus(QStringLiteral("Saved %1").arg(path));
  return true;
}

void ProjectCommands::openPicture() {
  QFileDialog dialog(
      &window_, QStringLiteral("Open Picture"),
      window_.projectFile().isEmpty() ? lastFolder_ : QFileInfo(window_.projectFile()).absolutePath());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    pictures_->openFile(dialog.selectedFiles().first());
}

bool ProjectCommands::confirmClose() {
  // Picture windows are asked about first; cancelling one of them stops before the project
  // question. Choosing Save returns save()'s result, so a failed save keeps the project open;
  // Cancel or closing the box returns false.
  if (!pictures_->closeAll()) return false;
  if (!window_.project().changed) return true;
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Close"),
                  QStringLiteral("The project %1 has changed since it was last saved.\nSave the changes?")
                      .arg(QFileInfo(window_.projectFile()).fileName()),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
  box.setObjectName("msgProjectUnsaved");
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return save();
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

}  // namespace zub::ide
