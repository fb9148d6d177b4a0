// The Edit commands: Undo, Redo, Cut, Copy and Paste on the current module
// window, and its Search and Replace dialog. Each does nothing when no
// module window is current.
#pragma once

#include <QObject>
#include <QPointer>

#include "ide/find_dialog.h"

namespace zub::ide {

class MainWindow;

class EditCommands : public QObject {
  Q_OBJECT

 public:
  explicit EditCommands(MainWindow& window);

  void undo();
  void redo();
  void cut();
  void copy();
  void paste();
  void search();
  void replace();
  // The text of the Search dialog again, after or before the caret (the
  // dialog opens when nothing was searched yet).
  void findNext();
  void findPrevious();

  // The Search and Replace dialog, once it has been opened.
  FindDialog* findDialog() const { return find_; }
  void closeWindows();

 private:
  void showFind(bool replacing);

  MainWindow& window_;
  QPointer<FindDialog> find_;
};

}  // namespace zub::ide
