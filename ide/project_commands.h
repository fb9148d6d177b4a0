// The project commands: Open Project reads a project file and opens its
// modules in their order, with its properties and pictures; Save Project
// saves the project's modules and writes what the project holds back into
// its file, changing only the values that changed.
#pragma once

#include <QObject>

#include "translator/project_file.h"

namespace zub::ide {

class MainWindow;
class ProjectEditCommands;
class PictureWindows;

// The project dialogs' filter.
inline constexpr char kProjectFilter[] = "ZUB-Basic Projects (*.zubproj)";

class ProjectCommands : public QObject {
  Q_OBJECT

 public:
  explicit ProjectCommands(MainWindow& window);

  // File, New Project: the dialog, then the new project opened.
  bool newProject();
  // The Open Project dialog, then openProject().
  bool open();
  // Closes the open modules (asking about unsaved text) and opens the
  // project file's; false, with a message naming the file and line of each
  // problem, when the file cannot be used.
  bool openProject(const QString& path);
  // With a project file: saves the project's open modules that changed,
  // then the project file. Without one: saves every module (asking names
  // for new ones), then asks the project file's name; the open modules
  // become the project's.
  bool save();
  // Asked before the project closes: each changed picture window, then,
  // when the project has changed, Save, Discard or Cancel. False keeps it
  // open.
  bool confirmClose();
  // What the project holds, its output properties included.
  ProjectFile contents() const;
  // Writes `project` to `path`: into the file's own text when it has one
  // (its comments and layout kept), and takes it as the open project.
  bool writeProject(const QString& path, const ProjectFile& project);
  // The project panel's changes.
  ProjectEditCommands& edits() const { return *edits_; }
  // The picture editor's windows.
  PictureWindows& pictures() const { return *pictures_; }
  // File, Open Picture: a PNG in the picture editor.
  void openPicture();

 private:
  bool saveAsNewProject();

  MainWindow& window_;
  ProjectEditCommands* edits_;
  PictureWindows* pictures_;
  QString lastFolder_;
};

}  // namespace zub::ide
