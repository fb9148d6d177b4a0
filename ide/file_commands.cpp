#include "ide/file_commands.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "ide/app_paths.h"
#include "ide/ide_settings.h"
#include "ide/main_window.h"
#include "ide/module_file.h"
#include "ide/module_window.h"
#include "ide/project_commands.h"
#include "ide/source_editor.h"

namespace zub::ide {

FileCommands::FileCommands(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.action("mnuFileNew"), &QAction::triggered, this, &FileCommands::newModule);
  connect(window.action("mnuFileOpen"), &QAction::triggered, this, [this] { open(); });
  connect(window.action("mnuFileClose"), &QAction::triggered, this, &FileCommands::close);
  connect(window.action("mnuFileSave"), &QAction::triggered, this, &FileCommands::save);
  connect(window.action("mnuFileSaveAs"), &QAction::triggered, this, &FileCommands::saveAs);
  connect(window.action("mnuFileExit"), &QAction::triggered, this, &FileCommands::exit);
  for (int i = 1; i <= kRecentFileCount; ++i) {
    QAction* entry = window.action(QStringLiteral("mnuFileMRU%1").arg(i));
    connect(entry, &QAction::triggered, this, [this, entry] { openPaths({entry->data().toString()}); });
  }
  recent_ = ReadRecentFiles(window.settings());
  showRecent();
}

ModuleWindow* FileCommands::newModule() {
  ModuleWindow* window = window_.createModuleWindow();
  window->setSaved(false);
  return window;
}

QString FileCommands::askOpenName(const QString& folder) {
  QFileDialog dialog(&window_, QStringLiteral("Open"), folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromLatin1(kModuleFilter));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

ModuleWindow* FileCommands::open(const QString& folder) {
  QString start = folder;
  if (start.isEmpty()) start = lastFolder_.isEmpty() ? SamplesFolder() : lastFolder_;
  const QString path = askOpenName(start);
  return path.isEmpty() ? nullptr : openFile(path);
}

ModuleWindow* FileCommands::openFile(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // A module open twice would be compiled twice.
  if (ModuleWindow* open = window_.findModuleWindow(absolute)) {
    window_.activate(open);
    return open;
  }
  QByteArray text;
  QString error;
  if (!ReadModuleFile(absolute, text, error)) {
    QMessageBox::warning(&window_, QStringLiteral("Open"), error);
    return nullptr;
  }
  ModuleWindow* window = window_.createModuleWindow();
  const int corrected = window->load(text);
  window->editor()->setCursorPosition(0, 0);
  window->setCaption(QFileInfo(absolute).fileName());
  window->setFileName(absolute);
  window->setSaved(true);
  lastFolder_ = QFileInfo(absolute).absolutePath();
  rememberRecent(absolute);
  if (corrected > 0)
    window_.showStatus(
        QStringLiteral("%1: %2 keyword%3 put in the capitals the compiler wants (Undo takes it back)")
            .arg(QFileInfo(absolute).fileName())
            .arg(corrected)
            .arg(corrected == 1 ? "" : "s"));
  return window;
}

void FileCommands::openPaths(const QStringList& paths) {
  for (const QString& path : paths) {
    if (path.endsWith(QStringLiteral(".zubproj"), Qt::CaseInsensitive))
      window_.projectCommands().openProject(path);
    else
      openFile(path);
  }
}

ModuleWindow* FileCommands::openHelloWorld() {
  const QString samples = SamplesFolder();
  if (samples.isEmpty()) {
    QMessageBox::warning(&window_, QStringLiteral("Open"), QStringLiteral("The samples folder is missing."));
    return nullptr;
  }
  ModuleWindow* window = openFile(QDir(samples).filePath(QStringLiteral("HelloWorld.zub")));
  if (window) window->setCaption(QStringLiteral("HelloWorld"));
  return window;
}

QString FileCommands::askSaveName(const QString& title, const QString& proposed, const ModuleWindow& window) {
  QString folder = window.fileName().isEmpty() ? lastFolder_ : QFileInfo(window.fileName()).absolutePath();
  if (folder.isEmpty()) folder = QDir::currentPath();
  QFileDialog dialog(&window_, title, folder);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QString::fromLatin1(kModuleFilter));
  dialog.setDefaultSuffix(QStringLiteral("zub"));
  dialog.selectFile(proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().first();
  return QFileInfo(chosen).fileName().isEmpty() ? QString() : chosen;
}

bool FileCommands::write(ModuleWindow& window, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QString error;
  if (!WriteModuleFile(absolute, window.text(), error)) {
    QMessageBox::warning(&window_, QStringLiteral("Save"), error);
    return false;
  }
  window.setFileName(absolute);
  window.setSaved(true);
  window.setCaption(QFileInfo(absolute).fileName());
  window.markUnmodified();
  lastFolder_ = QFileInfo(absolute).absolutePath();
  rememberRecent(absolute);
  window_.showStatus(QStringLiteral("Saved %1").arg(absolute));
  return true;
}

bool FileCommands::saveWindow(ModuleWindow& window) {
  if (window.saved()) return write(window, window.fileName());
  const QString path = askSaveName(QStringLiteral("Save"), window.caption(), window);
  return !path.isEmpty() && write(window, path);
}

bool FileCommands::save() {
  for (ModuleWindow* window : window_.moduleWindows())
    if (!saveWindow(*window)) return false;
  return true;
}

bool FileCommands::saveAs() {
  ModuleWindow* window = window_.currentModuleWindow();
  if (!window) return false;
  QString proposed = window->caption();
  if (proposed.endsWith(QStringLiteral(".zub"), Qt::CaseInsensitive)) proposed.chop(4);
  const QString path = askSaveName(QStringLiteral("Save As"), proposed, *window);
  return !path.isEmpty() && write(*window, path);
}

void FileCommands::close() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->close();
}

void FileCommands::exit() {
  window_.close();
}

bool FileCommands::confirmClose(ModuleWindow& window) {
  if (!window.isModified()) return true;
  window_.activate(&window);
  QMessageBox box(
      QMessageBox::Warning, QStringLiteral("Close"),
      QStringLiteral("%1 has changed since it was last saved.\nSave the changes?").arg(window.caption()),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, &window_);
  box.setObjectName("msgUnsaved");
  box.setDefaultButton(QMessageBox::Save);
  switch (box.exec()) {
    case QMessageBox::Save:
      return saveWindow(window);
    case QMessageBox::Discard:
      return true;
    default:
      return false;
  }
}

void FileCommands::rememberRecent(const QString& path) {
  recent_ = WithRecentFile(recent_, path);
  WriteRecentFiles(window_.settings(), recent_);
  showRecent();
}

void FileCommands::showRecent() {
  for (int i = 1; i <= kRecentFileCount; ++i) {
    QAction* entry = window_.action(QStringLiteral("mnuFileMRU%1").arg(i));
    const bool used = i <= recent_.size();
    entry->setVisible(used);
    if (used) {
      entry->setText(QStringLiteral("&%1 %2").arg(i).arg(QFileInfo(recent_[i - 1]).fileName()));
      entry->setData(recent_[i - 1]);
      entry->setStatusTip(recent_[i - 1]);
    }
  }
  window_.action("mnuFileBar3")->setVisible(!recent_.isEmpty());
}

}  // namespace zub::ide
