#include "ide/output_window.h"

#include <QFontDatabase>
#include <QListWidget>

namespace zub::ide {

namespace {

constexpr int kModuleRole = Qt::UserRole;
constexpr int kLineRole = Qt::UserRole + 1;

QColor ColourOf(Severity severity) {
  switch (severity) {
    case Severity::Error:
      return QColor(180, 0, 0);
    case Severity::Warning:
      return QColor(150, 90, 0);
    case Severity::Note:
      return QColor(90, 90, 90);
    case Severity::Info:
      break;
  }
  return QColor(0, 0, 0);
}

}  // namespace

OutputWindow::OutputWindow(QWidget* parent)
    : QDockWidget(QStringLiteral("Debug"), parent), list_(new QListWidget(this)) {
  setObjectName("frmDebug");
  list_->setObjectName("lstMessages");
  list_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  list_->setUniformItemSizes(true);
  setWidget(list_);
  // Activated: a double click or Enter (a single click where the desktop
  // asks for single-click activation).
  connect(list_, &QListWidget::itemActivated, this, &OutputWindow::activate);
}

void OutputWindow::clear() {
  list_->clear();
  if (heading_.isEmpty()) return;
  auto* item = new QListWidgetItem(heading_, list_);
  QFont bold = item->font();
  bold.setBold(true);
  item->setFont(bold);
}

QListWidgetItem* OutputWindow::itemFor(const Message& message) const {
  auto* item = new QListWidgetItem(QString::fromUtf8(FormatMessage(message)));
  item->setForeground(ColourOf(message.severity));
  if (!message.module.empty() && message.line > 0) {
    item->setData(kModuleRole, QString::fromUtf8(message.module));
    item->setData(kLineRole, static_cast<int>(message.line));
    item->setToolTip(QStringLiteral("Double click to show this line"));
  }
  return item;
}

void OutputWindow::add(const Message& message) {
  list_->addItem(itemFor(message));
}

void OutputWindow::insert(int row, const Message& message) {
  if (row < 0 || row >= list_->count())
    list_->addItem(itemFor(message));
  else
    list_->insertItem(row + 1, itemFor(message));
}

int OutputWindow::rowOf(const QString& module, int line) const {
  for (int row = list_->count() - 1; row >= 0; --row) {
    const QListWidgetItem* item = list_->item(row);
    if (item->data(kLineRole).toInt() == line && item->data(kModuleRole).toString() == module) return row;
  }
  return -1;
}

void OutputWindow::flush() {
  list_->scrollToBottom();
  list_->viewport()->repaint();
}

QStringList OutputWindow::lines() const {
  QStringList lines;
  for (int i = 0; i < list_->count(); ++i) lines.append(list_->item(i)->text());
  return lines;
}

void OutputWindow::activate(QListWidgetItem* item) {
  if (!item) return;
  const int line = item->data(kLineRole).toInt();
  if (line > 0) emit sourceRequested(item->data(kModuleRole).toString(), line);
}

}  // namespace zub::ide
