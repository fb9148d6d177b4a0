// The menus and the toolbar of the main window, built from tables: every
// entry is a QAction named as the command (mnuFileOpen, mnuCompile, ...),
// shared by its menu entry and its toolbar button.
#pragma once

#include <QMap>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace zub::ide {

class MainMenus {
 public:
  explicit MainMenus(QMainWindow& window);

  // The entry of that name; every name of the tables exists.
  QAction* action(const QString& name) const;
  QMenu* menu(const QString& name) const;
  QToolBar* toolBar() const { return toolBar_; }
  // The toolbar's buttons show their texts beside the icons when the
  // window is `width` pixels wide or more, else the icons alone, so that
  // every button stays on the bar.
  void fitToolBar(int width);

 private:
  QMap<QString, QAction*> actions_;
  QMap<QString, QMenu*> menus_;
  QToolBar* toolBar_ = nullptr;
  int textWidth_ = 0;
};

}  // namespace zub::ide
