// The File commands: New Module, Open, Save, Save File As, Close, Exit and
// the recent files; also what the welcome dialog and the command line open,
// and the question about unsaved text before a module window closes.
#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

namespace zub::ide {

class MainWindow;
class ModuleWindow;

// The file dialogs' filter.
inline constexpr char kModuleFilter[] = "ZUB-Basic Files (*.zub)";

class FileCommands : public QObject {
  Q_OBJECT

 public:
  explicit FileCommands(MainWindow& window);

  ModuleWindow* newModule();
  // The Open dialog, starting in `folder` (none: the last folder used, at
  // first the samples folder); then opens the chosen file.
  ModuleWindow* open(const QString& folder = {});
  // Opens a module file without a dialog (or shows the window that has it
  // open already); a file that cannot be read is reported, and nothing opens.
  ModuleWindow* openFile(const QString& path);
  // Opens what the command line or a recent-file entry names: modules,
  // and project files (.zubproj).
  void openPaths(const QStringList& paths);
  // The sample HelloWorld.zub, captioned "HelloWorld".
  ModuleWindow* openHelloWorld();

  // Save: every module window in turn, asking for a name where it has no
  // file; a cancelled dialog or a failed write stops the command. True
  // when every window was written.
  bool save();
  // Save File As on the current module window.
  bool saveAs();
  // Saves one window (asking for a name when it has no file yet).
  bool saveWindow(ModuleWindow& window);
  void close();
  void exit();

  // Asked before a module window closes: when its text has changed, Save,
  // Discard or Cancel. False keeps the window open.
  bool confirmClose(ModuleWindow& window);

  // Whether the file of `window` holds other bytes than the window last
  // read or wrote: another program changed, replaced or removed it.
  bool changedOnDisk(const ModuleWindow& window) const;
  // The files of the module windows, watched for changes by other programs.
  const QFileSystemWatcher& watcher() const { return watcher_; }

  QStringList recentFiles() const { return recent_; }
  // Puts `path` first in the recent files of the File menu.
  void rememberRecent(const QString& path);

 private:
  QString askOpenName(const QString& folder);
  // The name for a save dialog titled `title`; empty when cancelled.
  QString askSaveName(const QString& title, const QString& proposed, const ModuleWindow& window);
  bool write(ModuleWindow& window, const QString& path);
  void showRecent();
  // Watches the window's file (again: a file replaced by a rename is a new
  // file to the watcher).
  void watch(ModuleWindow& window);
  void fileChanged(const QString& path);
  void askLater(ModuleWindow* window, int delay);
  // Offers to read the changed file into the window, or to keep its text.
  void offerReload(ModuleWindow& window);

  MainWindow& window_;
  QFileSystemWatcher watcher_;
  QSet<const ModuleWindow*> asking_;  // windows whose reload question is open
  QString lastFolder_;
  QStringList recent_;
};

}  // namespace zub::ide
