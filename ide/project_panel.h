// The project panel: the modules, tiles and bitmaps of the project file,
// with a preview of the picture chosen. A double click on a module opens
// it, on a picture opens it in the picture editor. Its toolbar and context
// menu change the project (ProjectEditCommands does the changes).
#pragma once

#include <QDockWidget>

#include "ide/ide_project.h"

class QAction;
class QLabel;
class QMenu;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace zub::ide {

// The panel's groups, in the order shown.
enum class ProjectGroup { Modules, Tiles, Bitmaps, None };

struct ProjectEntry {
  ProjectGroup group = ProjectGroup::None;
  int index = -1;  // in its group; -1: the group itself, or nothing
};

class ProjectPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit ProjectPanel(QWidget* parent = nullptr);

  // Lists what `project` holds (nothing without a project file); the entry
  // chosen stays chosen where it still exists.
  void showProject(const IdeProject& project);

  QTreeWidget* tree() const { return tree_; }
  QLabel* preview() const { return preview_; }
  QToolBar* toolBar() const { return toolBar_; }

  // The entry chosen, and choosing one.
  ProjectEntry current() const;
  void select(ProjectEntry entry);

  // The changes the toolbar and the context menu offer.
  QAction* newModuleAction;
  QAction* existingModuleAction;
  QAction* newTileActions[3];    // 8, 16 and 32 pixels
  QAction* newBitmapActions[2];  // 160 x 100 and 240 x 128
  QAction* tileFromPngAction;
  QAction* bitmapFromPngAction;
  QAction* editPictureAction;
  QAction* renameAction;
  QAction* removeAction;
  QAction* moveUpAction;
  QAction* moveDownAction;

 signals:
  // A module of the project (its full path) was double-clicked.
  void moduleChosen(const QString& path);
  // A picture was double-clicked.
  void pictureChosen(ProjectEntry entry);

 private:
  void itemChosen(QTreeWidgetItem* item);
  void previewItem(QTreeWidgetItem* item);
  void updateActions();

  QTreeWidget* tree_;
  QLabel* preview_;
  QToolBar* toolBar_;
  QMenu* contextMenu_;
};

}  // namespace zub::ide
