// frmShortcuts: every keyboard shortcut of the program, generated from
// the main window's commands and the editor's own keys, so the list
// never misses one.
#pragma once

#include <QDialog>
#include <QList>

class QAction;
class QTableWidget;
class QsciCommandSet;

namespace zub::ide {

struct ShortcutRow {
  QString keys;     // as the platform writes them ("Ctrl+S")
  QString command;  // the command's caption without "&"
  QString where;    // the menu, or "Editor"
};

// The shortcuts of `actions` (those with keys; a menu entry named by its
// menu) and of the editor's commands, by command.
QList<ShortcutRow> ShortcutRows(const QList<QAction*>& actions, QsciCommandSet* editorCommands);

class ShortcutsDialog : public QDialog {
  Q_OBJECT

 public:
  ShortcutsDialog(const QList<ShortcutRow>& rows, QWidget* parent = nullptr);
  QTableWidget* table() const { return table_; }

 private:
  QTableWidget* table_;
};

}  // namespace zub::ide
