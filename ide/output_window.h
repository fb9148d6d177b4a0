// frmDebug: the output window. It shows the message log of the last
// compilation, one line per message; a double click (or Enter) on a
// message that names a module and a line asks to show that line.
#pragma once

#include <QDockWidget>

#include "translator/message_log.h"

class QListWidget;
class QListWidgetItem;

namespace zub::ide {

class OutputWindow : public QDockWidget, public MessageLog {
  Q_OBJECT

 public:
  explicit OutputWindow(QWidget* parent = nullptr);

  void clear() override;
  void add(const Message& message) override;
  // Shows what has been added so far at once, while the compilation runs.
  void flush() override;

  // The line that clear() leaves first: what the next compilation builds.
  void setHeading(const QString& heading) { heading_ = heading; }
  // Adds `message` right after row `row` (-1: at the end).
  void insert(int row, const Message& message);
  // The row of the last message about `module` at 1-based `line`; -1 when none.
  int rowOf(const QString& module, int line) const;

  // The lines as shown, in order.
  QStringList lines() const;
  QListWidget* list() const { return list_; }

 signals:
  // A message about `module` (as the compilation named it) at a 1-based line.
  void sourceRequested(const QString& module, int line);

 private:
  void activate(QListWidgetItem* item);
  QListWidgetItem* itemFor(const Message& message) const;

  QString heading_;

  QListWidget* list_;
};

}  // namespace zub::ide
