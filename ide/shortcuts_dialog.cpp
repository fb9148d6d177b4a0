#include "ide/shortcuts_dialog.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMenu>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zub::ide {

namespace {

QString Caption(QString text) {
  text.remove('&');
  return text.trimmed();
}

// The menu that shows `action`, if any.
QString MenuOf(const QAction* action) {
  for (const QObject* widget : action->associatedObjects())
    if (const auto* menu = qobject_cast<const QMenu*>(widget)) return Caption(menu->title());
  return {};
}

QString KeysOf(const QList<QKeySequence>& keys) {
  QStringList texts;
  for (const QKeySequence& key : keys)
    if (!key.isEmpty()) texts.append(key.toString(QKeySequence::NativeText));
  return texts.join(QStringLiteral(", "));
}

}  // namespace

QList<ShortcutRow> ShortcutRows(const QList<QAction*>& actions, QsciCommandSet* editorCommands) {
  QList<ShortcutRow> rows;
  for (const QAction* action : actions) {
    if (action->isSeparator() || action->shortcuts().isEmpty()) continue;
    const QString menu = MenuOf(action);
    rows.append({KeysOf(action->shortcuts()), Caption(action->text()),
                 menu.isEmpty() ? QStringLiteral("Window") : menu});
  }
  if (editorCommands)
    for (QsciCommand* command : editorCommands->commands()) {
      QList<QKeySequence> keys;
      if (command->key()) keys.append(QKeySequence(command->key()));
      if (command->alternateKey()) keys.append(QKeySequence(command->alternateKey()));
      if (keys.isEmpty()) continue;
      rows.append({KeysOf(keys), command->description(), QStringLiteral("Editor")});
    }
  return rows;
}

ShortcutsDialog::ShortcutsDialog(const QList<ShortcutRow>& rows, QWidget* parent)
    : QDialog(parent), table_(new QTableWidget(this)) {
  setObjectName("frmShortcuts");
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  table_->setObjectName("tblShortcuts");
  table_->setColumnCount(3);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("Keys"), QStringLiteral("Command"), QStringLiteral("Where")});
  table_->setRowCount(static_cast<int>(rows.size()));
  for (int row = 0; row < rows.size(); ++row) {
    table_->setItem(row, 0, new QTableWidgetItem(rows[row].keys));
    table_->setItem(row, 1, new QTableWidgetItem(rows[row].command));
    table_->setItem(row, 2, new QTableWidgetItem(rows[row].where));
  }
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
  table_->resizeColumnToContents(0);
  table_->setSortingEnabled(true);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(buttons);
  resize(620, 560);
}

}  // namespace zub::ide
