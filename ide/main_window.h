// frmMain: the main window. A multiple-document area holds the module
// windows; the menus, the toolbar and the status bar carry the commands,
// which live in command groups of their own (files, edit, view, build,
// windows, help). The main window keeps what they share: the module
// windows, the project's output properties and the per-user settings.
#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include "ide/ide_project.h"
#include "ide/module_window.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSettings;

namespace zub::ide {

class BuildCommands;
class DebugController;
class EditCommands;
class FileCommands;
class HelpCommands;
class LiveCheck;
class WritingCommands;
class MainMenus;
class OutputWindow;
class ProjectCommands;
class ProjectPanel;
class SendCommands;
class ViewCommands;
class WindowCommands;

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Reads the window's place and size from `settings` and writes them back
  // when it closes.
  explicit MainWindow(QSettings& settings, QWidget* parent = nullptr);
  ~MainWindow() override;

  QMdiArea* mdiArea() const { return mdi_; }
  QAction* action(const QString& name) const;
  QMenu* menu(const QString& name) const;
  QToolBar* toolBar() const;
  OutputWindow* outputWindow() const { return output_; }
  QLabel* caretLabel() const { return caretLabel_; }
  QSettings& settings() { return settings_; }

  OutputProperties& outputProperties() { return properties_; }
  // The project file the modules came from (none: an empty file name).
  const IdeProject& project() const { return project_; }
  QString projectFile() const { return project_.file; }
  // Takes `project` as the program's project: the project panel shows it.
  void setProject(const IdeProject& project);
  // The project now holds `contents` (a change not saved yet).
  void changeProject(const ProjectFile& contents);
  // Marks the project changed (its properties were edited).
  void projectChanged();
  ProjectPanel* projectPanel() const { return projectPanel_; }

  // The open module windows, in the order they were created.
  QList<ModuleWindow*> moduleWindows() const;
  // The module window the Edit commands work on, or none.
  ModuleWindow* currentModuleWindow() const;
  // The module window that messages call `module` (its file, or its
  // caption while it has none).
  ModuleWindow* findModuleWindow(const QString& module) const;
  void activate(ModuleWindow* window);

  // A new module window, numbered after the last one created. The first
  // module window of the program (none is open) holds the default text.
  ModuleWindow* createModuleWindow();

  FileCommands& fileCommands() const { return *files_; }
  EditCommands& editCommands() const { return *edit_; }
  BuildCommands& buildCommands() const { return *build_; }
  ProjectCommands& projectCommands() const { return *projects_; }
  HelpCommands& helpCommands() const { return *help_; }
  WritingCommands& writingCommands() const { return *writing_; }
  // Errors as you type, and the index of the program's names.
  LiveCheck& liveCheck() const { return *live_; }
  SendCommands& sendCommands() const { return *send_; }
  DebugController& debugController() const { return *debug_; }

  // Shows the status bar's message for a while.
  void showStatus(const QString& message);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void restorePlacement();
  void savePlacement();
  void currentWindowChanged();
  void showProjectTitle();
  void keepInside(QMdiSubWindow* window) const;

  QSettings& settings_;
  QMdiArea* mdi_;
  MainMenus* menus_;
  OutputWindow* output_;
  ProjectPanel* projectPanel_;
  QLabel* caretLabel_;
  ModuleWindowShared shared_;
  OutputProperties properties_;
  IdeProject project_;
  QPointer<ModuleWindow> caretSource_;

  FileCommands* files_;
  EditCommands* edit_;
  ViewCommands* view_;
  BuildCommands* build_;
  WindowCommands* windows_;
  HelpCommands* help_;
  ProjectCommands* projects_;
  LiveCheck* live_;
  WritingCommands* writing_;
  SendCommands* send_;
  DebugController* debug_;
};

}  // namespace zub::ide
