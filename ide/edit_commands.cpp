/*
 * Connects the main window's Edit menu actions to the current module window and keeps one find
 * dialog shared by Search, Replace, Find Next and Find Previous. Each handler first asks the main
 * window for its current module window and returns when there is none. The dialog is created on
 * first use, parented to the main window, and reused after that. Because find_ is a QPointer, it
 * reads null again if the dialog is destroyed.
 */
#include "ide/edit_commands.h"

#include <QAction>
#include <QLineEdit>

#include "ide/find_dialog.h"
#include "ide/main_window.h"
#include "ide/module_window.h"
#include "ide/source_editor.h"

namespace zub::ide {

// Each menu action is looked up by object name and connected once; this object is a child of the
// main window, so it and its connections go when the window does.
EditCommands::EditCommands(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.action("mnuUndo"), &QAction::triggered, this, &EditCommands::undo);
  connect(window.action("mnuRedo"), &QAction::triggered, this, &EditCommands::redo);
  connect(window.action("mnuEditCut"), &QAction::triggered, this, &EditCommands::cut);
  connect(window.action("mnuEditCopy"), &QAction::triggered, this, &EditCommands::copy);
  connect(window.action("mnuEditPaste"), &QAction::triggered, this, &EditCommands::paste);
  connect(window.action("mnu_search"), &QAction::triggered, this, &EditCommands::search);
  connect(window.action("mnu_replace"), &QAction::triggered, this, &EditCommands::replace);
  connect(window.action("mnuEditFindNext"), &QAction::triggered, this, &EditCommands::findNext);
  connect(window.action("mnuEditFindPrevious"), &QAction::triggered, this, &EditCommands::findPrevious);
}

void EditCommands::undo() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->undo();
}

void EditCommands::redo() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->redo();
}

void EditCommands::cut() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->cut();
}

void EditCommands::copy() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->copy();
}

void EditCommands::paste() {
  if (ModuleWindow* window = window_.currentModuleWindow()) window->paste();
}

void EditCommands::search() {
  showFind(false);
}
void EditCommands::replace() {
  showFind(true);
}

void EditCommands::showFind(bool replacing) {
  ModuleWindow* window = window_.currentModuleWindow();
  if (!window) return;
  // Created only once, so the search text and the option boxes stay as the user left them between
  // openings.
  if (!find_) {
    find_ = new FindDialog(&window_);
    // The callback runs each time Replace All needs it, so it lists the editors of the module
    // windows open at that moment, including windows opened after the dialog.
    find_->openEditors = [this] {
      QList<SourceEditor*> editors;
      for (ModuleWindow* module : window_.moduleWindows()) editors.append(module->editor());
      return editors;
    };
  }
  find_->start(window->editor(), replacing);
}

void EditCommands::findNext() {
  ModuleWindow* window = window_.currentModuleWindow();
  if (!window) return;
  // Without a dialog or a search text there is nothing to repeat, so Find Next falls back to
  // opening the Search dialog.
  if (!find_ || find_->findText()->text().isEmpty()) return showFind(false);
  // The user may have switched module windows since the dialog opened; the search always runs in
  // the current one.
  find_->setEditor(window->editor());
  find_->findNext();
}

void EditCommands::findPrevious() {
  ModuleWindow* window = window_.currentModuleWindow();
  if (!window) return;
  if (!find_ || find_->findText()->text().isEmpty()) return showFind(false);
  find_->setEditor(window->editor());
  find_->findPrevious();
}

// Closes the dialog only if one was ever created; otherwise nothing happens.
void EditCommands::closeWindows() {
  if (find_) find_->close();
}

}  // namespace zub::ide
