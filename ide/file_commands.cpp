/*
 * Implements the File menu: opening and saving module files, the recent-files list kept in the
 * settings, the close question and the watch for changes made by other programs. Each window's
 * diskText holds the bytes it last read or wrote, and changedOnDisk compares the file with it.
 * Both the reload offer and the overwrite question in write rely on that comparison. Watcher
 * signals go through fileChanged, which delays the question with askLater until no modal dialog is
 * open, and asking_ allows one pending question per window.
 */
#include "ide/file_commands.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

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
  // A lambda calls open() with its default folder, because triggered's bool argument cannot fill
  // the QString parameter.
  connect(window.action("mnuFileOpen"), &QAction::triggered, this, [this] { open(); });
  connect(window.action("mnuFileClose"), &QAction::triggered, this, &FileCommands::close);
  connect(window.action("mnuFileSave"), &QAction::triggered, this, &FileCommands::save);
  connect(window.action("mnuFileSaveAs"), &QAction::triggered, this, &FileCommands::saveAs);
  connect(window.action("mnuFileExit"), &QAction::triggered, this, &FileCommands::exit);
  // Each recent-file action carries its path in data(), which showRecent sets; the lambda reads it
  // at click time, so an entry always opens the path it currently shows.
  for (int i = 1; i <= kRecentFileCount; ++i) {
    QAction* entry = window.action(QStringLiteral("mnuFileMRU%1").arg(i));
    connect(entry, &QAction::triggered, this, [this, entry] { openPaths({entry->data().toString()}); });
  }
  // The list is read once here; after that, every change goes through rememberRecent, which writes
  // it back.
  recent_ = ReadRecentFiles(window.settings());
  showRecent();
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &FileCommands::fileChanged);
}

bool FileCommands::changedOnDisk(const ModuleWindow& window) const {
  // A window with no file name, or one whose first Save has not run, is never reported as changed.
  if (window.fileName().isEmpty() || !window.saved()) return false;
  QByteArray bytes;
  QString error;
  // When the file cannot be read, it counts as changed only if it still exists.
  if (!ReadModuleFile(window.fileName(), bytes, error)) return QFileInfo::exists(window.fileName());
  // The comparison is byte for byte, so a file rewritten with the same bytes is not reported.
  return bytes != window.diskText();
}

void FileCommands::watch(ModuleWindow& window) {
  const QString path = window.fileName();
  // A window without a file has nothing to watch, and a path already in the watcher is not added
  // again.
  if (path.isEmpty() || watcher_.files().contains(path)) return;
  watcher_.addPath(path);
  // The file is no longer watched once no window has it.
  connect(&window, &QObject::destroyed, this, [this, path] {
    // This runs while the window is being destroyed, and it drops the path only when no other
    // window still holds that file.
    if (!window_.findModuleWindow(path)) watcher_.removePath(path);
  });
}

void FileCommands::fileChanged(const QString& path) {
  ModuleWindow* window = window_.findModuleWindow(path);
  // A change to a file that no window holds ends the watch on it.
  if (!window) {
    watcher_.removePath(path);
    return;
  }
  // A file written by a rename (as every save does) is a new file: watch
  // it again.
  if (QFileInfo::exists(path) && !watcher_.files().contains(path)) watcher_.addPath(path);
  // The window's own saves compare equal here, because write stores the new diskText before
  // control returns to the event loop that delivers the signal.
  if (window->isClosed() || asking_.contains(window) || !changedOnDisk(*window)) return;
  if (!QFileInfo::exists(path)) {
    window_.showStatus(QStringLiteral("%1 was removed or renamed on disk").arg(path));
    return;
  }
  // The window is marked before the question is scheduled, so further signals for it are dropped
  // by the check above until the question is over.
  asking_.insert(window);
  // A delay of 0 runs the question after the event that reported the change has finished.
  askLater(window, 0);
}

// The question waits until the event that told of the change is over, and
// until no other dialog is open (a Save may be asking about the same file).
void FileCommands::askLater(ModuleWindow* window, int delay) {
  // The window may be destroyed before the timer fires. The QPointer detects that, and the raw
  // pointer is used only as a key to remove from asking_, never dereferenced.
  QPointer<ModuleWindow> guarded(window);
  QTimer::singleShot(delay, this, [this, guarded, window] {
    if (!guarded) {
      asking_.remove(window);
      return;
    }
    // While any modal dialog is open, the check repeats every 100 ms.
    if (QApplication::activeModalWidget()) {
      askLater(guarded.data(), 100);
      return;
    }
    offerReload(*guarded);
    // The mark is removed only after the question closes, so change signals that arrive while it
    // is open are ignored.
    asking_.remove(guarded.data());
  });
}

void FileCommands::offerReload(ModuleWindow& window) {
  // Checked again, because the window may have closed, or the file may have gone back to the known
  // bytes, while the question waited.
  if (window.isClosed() || !changedOnDisk(window)) return;
  window_.activate(&window);
  QMessageBox box(
      QMessageBox::Question, QStringLiteral("Changed on disk"),
      window.isModified()
          ? QStringLiteral("%1 has been changed by another program.\nReload it and lose the changes "
                           "made here, or keep the text of this window?")
                .arg(window.caption())
          : QStringLiteral("%1 has been changed by another program.\nReload it, or keep the text of "
                           "this window?")
                .arg(window.caption()),
      QMessageBox::Yes | QMessageBox::No, &window_);
  box.setObjectName("msgChangedOnDisk");
  box.button(QMessageBox::Yes)->setText(QStringLiteral("&Reload"));
  box.button(QMessageBox::No)->setText(QStringLiteral("&Keep This Text"));
  box.setDefaultButton(QMessageBox::Yes);
  const int answer = box.exec();
  QByteArray bytes;
  QString error;
  // The file is read after the user answers, so a Reload gets its latest bytes; if the read fails,
  // the window and its diskText stay as they were.
  if (!ReadModuleFile(window.fileName(), bytes, error)) {
    window_.showStatus(error);
    return;
  }
  if (answer == QMessageBox::Yes) {
    window.load(bytes);
    // diskText now equals both the file and the window text, so changedOnDisk is false until the
    // file changes again.
    window.setDiskText(bytes);
    window.markUnmodified();
    window_.showStatus(QStringLiteral("Reloaded %1").arg(window.fileName()));
  } else {
    // The text of the window is now the one that differs from the file;
    // Save writes it over the other program's without asking again.
    window.setDiskText(bytes);
    // diskText now matches the file, so a later Save writes without the overwrite question;
    // markModified makes Close ask to save the kept text.
    window.markModified();
  }
}

ModuleWindow* FileCommands::newModule() {
  ModuleWindow* window = window_.createModuleWindow();
  // An unsaved window makes the first Save ask for a name.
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
  // The starting folder is the argument, else the last folder used, else the samples folder.
  if (start.isEmpty()) start = lastFolder_.isEmpty() ? SamplesFolder() : lastFolder_;
  const QString path = askOpenName(start);
  return path.isEmpty() ? nullptr : openFile(path);
}

ModuleWindow* FileCommands::openFile(const QString& path) {
  // Window file names are stored as absolute paths, so the lookup and the watcher see one file
  // reached by different relative paths as the same path.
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
  // load returns how many keywords it changed in case; that count is reported below.
  const int corrected = window->load(text);
  window->editor()->setCursorPosition(0, 0);
  window->setCaption(QFileInfo(absolute).fileName());
  window->setFileName(absolute);
  // diskText is the file's own bytes, before any keyword correction, so changedOnDisk compares the
  // file with what was really read.
  window->setDiskText(text);
  window->setSaved(true);
  watch(*window);
  lastFolder_ = QFileInfo(absolute).absolutePath();
  rememberRecent(absolute);
  // For example, a count of 1 gives "1 keyword" and a count of 3 gives "3 keywords".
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
    // The extension test ignores case, so "Demo.ZUBPROJ" opens as a project; every other path
    // opens as a module.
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
  // openFile captions the window "HelloWorld.zub"; the caption is then replaced.
  ModuleWindow* window = openFile(QDir(samples).filePath(QStringLiteral("HelloWorld.zub")));
  if (window) window->setCaption(QStringLiteral("HelloWorld"));
  return window;
}

QString FileCommands::askSaveName(const QString& title, const QString& proposed, const ModuleWindow& window) {
  // The dialog starts in the folder of the window's file, else the last folder used, else the
  // current directory.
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
  // A chosen path with no file name part, such as one ending in a separator, counts as cancelled.
  return QFileInfo(chosen).fileName().isEmpty() ? QString() : chosen;
}

bool FileCommands::write(ModuleWindow& window, const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Another program's changes are replaced only when the user says so.
  if (window.saved() && absolute == window.fileName() && changedOnDisk(window)) {
    window_.activate(&window);
    QMessageBox box(
        QMessageBox::Warning, QStringLiteral("Save"),
        QStringLiteral("%1 has been changed by another program since it was read here.\nSave this "
                       "text over those changes?")
            .arg(window.caption()),
        QMessageBox::Save | QMessageBox::Cancel, &window_);
    box.setObjectName("msgOverwriteChanged");
    box.setDefaultButton(QMessageBox::Cancel);
    if (box.exec() != QMessageBox::Save) return false;
  }
  QString error;
  const QByteArray text = window.text();
  if (!WriteModuleFile(absolute, text, error)) {
    QMessageBox::warning(&window_, QStringLiteral("Save"), error);
    return false;
  }
  // On a rename, the file name is changed before the lookup, so this window no longer counts and
  // the old path is unwatched unless another window holds it.
  if (absolute != window.fileName() && !window.fileName().isEmpty()) {
    const QString old = window.fileName();
    window.setFileName(absolute);
    if (!window_.findModuleWindow(old)) watcher_.removePath(old);
  }
  // Stored before the event loop runs, so the watcher signal caused by this write compares equal
  // in fileChanged.
  window.setDiskText(text);
  window.setFileName(absolute);
  watch(window);
  // A save replaces the file by a rename: watch the new one.
  if (!watcher_.files().contains(absolute)) watcher_.addPath(absolute);
  window.setSaved(true);
  window.setCaption(QFileInfo(absolute).fileName());
  window.markUnmodified();
  lastFolder_ = QFileInfo(absolute).absolutePath();
  rememberRecent(absolute);
  window_.showStatus(QStringLiteral("Saved %1").arg(absolute));
  return true;
}

bool FileCommands::saveWindow(ModuleWindow& window) {
  // A window that already has a file writes to it directly; otherwise a dialog proposes the
  // window's caption as the name.
  if (window.saved()) return write(window, window.fileName());
  const QString path = askSaveName(QStringLiteral("Save"), window.caption(), window);
  return !path.isEmpty() && write(window, path);
}

bool FileCommands::save() {
  // Stops at the first window that is not written, so the windows after it stay unsaved.
  for (ModuleWindow* window : window_.moduleWindows())
    if (!saveWindow(*window)) return false;
  return true;
}

bool FileCommands::saveAs() {
  ModuleWindow* window = window_.currentModuleWindow();
  if (!window) return false;
  QString proposed = window->caption();
  // The extension is dropped from the proposed name, and the dialog's default suffix adds it back;
  // for example, "calc.zub" is proposed as "calc".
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
  // Save keeps the window open when the name dialog is cancelled or the write fails; Cancel, or
  // closing the box, gives false.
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
    // With two recent files, for example, entries 1 and 2 show "&1 name" and "&2 name" with the
    // digit as their accelerator, and the other entries are hidden.
    const bool used = i <= recent_.size();
    entry->setVisible(used);
    if (used) {
      entry->setText(QStringLiteral("&%1 %2").arg(i).arg(QFileInfo(recent_[i - 1]).fileName()));
      entry->setData(recent_[i - 1]);
      entry->setStatusTip(recent_[i - 1]);
    }
  }
  // The mnuFileBar3 action is shown only while at least one recent file exists.
  window_.action("mnuFileBar3")->setVisible(!recent_.isEmpty());
}

}  // namespace zub::ide
