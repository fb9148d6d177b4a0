// The commands that help writing a module: Find Next and Find Previous,
// Go to Line, Select All, Complete Word (Ctrl+Space), the zoom of the
// View menu, Errors as You Type; and the Window menu's list of the open
// windows and Close All.
#pragma once

#include <QList>
#include <QObject>

class QAction;

namespace zub::ide {

class FindDialog;
class MainWindow;
class ModuleWindow;

class WritingCommands : public QObject {
  Q_OBJECT

 public:
  explicit WritingCommands(MainWindow& window);

  // Asks for a line number and puts the caret there; false when cancelled.
  bool goToLine();
  void completeWord();
  void zoom(int steps);  // 0: the normal size
  // Closes every module window (each asking about unsaved text); false
  // when one stays open.
  bool closeAll();
  // The Window menu's entries of the open windows, in the order they were opened.
  QList<QAction*> windowEntries() const { return windowEntries_; }
  void updateWindowList();

 private:
  MainWindow& window_;
  QList<QAction*> windowEntries_;
};

}  // namespace zub::ide
