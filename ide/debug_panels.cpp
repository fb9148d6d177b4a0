/*
 * Three dock panels that only display what DebugController hands them and report user actions back
 * through signals. Each show() clears its tree and rebuilds it, and the filling_ flag suppresses
 * itemChanged during a rebuild, so only a user's edit or check emits. The Variables panel keeps
 * each value's text under a scope/name key across stops and shows values that differ from the last
 * stop in bold red. newStop() must come before show() at a new stop, because it moves the texts of
 * the stop just left into the set that is compared against.
 */
#include "ide/debug_panels.h"

#include <QBrush>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zub::ide {
namespace {

// Item data roles: the full variable name on column 0 and the changed flag on column 1.
constexpr int kNameRole = Qt::UserRole;
constexpr int kChangedRole = Qt::UserRole + 1;

QTreeWidget* NewTree(QWidget* parent, const QString& name, const QStringList& headers) {
  auto* tree = new QTreeWidget(parent);
  tree->setObjectName(name);
  tree->setHeaderLabels(headers);
  tree->setRootIsDecorated(true);
  tree->setUniformRowHeights(true);
  tree->header()->setStretchLastSection(true);
  return tree;
}

// Only values of these types can be made editable in the tree.
bool EditableType(const std::string& type) {
  return type == "Integer" || type == "Long" || type == "String";
}

}  // namespace

// Variables ------------------------------------------------------------------

VariablesPanel::VariablesPanel(QWidget* parent) : QDockWidget(QStringLiteral("Variables"), parent) {
  setObjectName("dockVariables");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* bar = new QHBoxLayout;
  outOfDate_ = new QLabel(QStringLiteral("The modules changed: the run's lines no longer match them."), body);
  outOfDate_->setObjectName("lblDebugOutOfDate");
  outOfDate_->setWordWrap(true);
  restart_ = new QPushButton(QStringLiteral("Restart"), body);
  restart_->setObjectName("btnDebugRestart");
  bar->addWidget(outOfDate_, 1);
  bar->addWidget(restart_);
  layout->addLayout(bar);
  tree_ = NewTree(body, "treVariables",
                  {QStringLiteral("Name"), QStringLiteral("Value"), QStringLiteral("Type")});
  layout->addWidget(tree_);
  setWidget(body);
  setOutOfDate(false);
  connect(restart_, &QPushButton::clicked, this, &VariablesPanel::restartRequested);
  // Only edits to the Value column emit, and they carry the full name stored on the item, not the
  // shortened name shown.
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (filling_ || column != 1) return;
    emit valueEdited(item->data(0, kNameRole).toString(), item->text(1));
  });
}

void VariablesPanel::setOutOfDate(bool outOfDate) {
  outOfDate_->setVisible(outOfDate);
  restart_->setVisible(outOfDate);
}

bool VariablesPanel::isChanged(const QTreeWidgetItem* item) {
  return item->data(1, kChangedRole).toBool();
}

void VariablesPanel::addValue(QTreeWidgetItem* parent, const sim::DebugValue& value, const QString& scope) {
  const QString name = QString::fromStdString(value.name);
  // A dotted member name shows only its last part; the full name stays in kNameRole.
  const QString shownName = name.contains('.') ? name.section('.', -1) : name;
  auto* item = new QTreeWidgetItem(
      parent, {shownName, QString::fromStdString(value.text), QString::fromStdString(value.type)});
  item->setData(0, kNameRole, name);
  // The key joins scope and full name; the scope is the frame's routine name or "Publics", giving
  // a key such as "Publics/count".
  const QString key = scope + "/" + name;
  const auto before = previous_.find(key);
  // A value counts as changed only if it was seen at an earlier stop with different text, so a
  // value seen for the first time is never marked.
  const bool changed = before != previous_.end() && before->second != item->text(1);
  shown_[key] = item->text(1);
  item->setData(1, kChangedRole, changed);
  if (changed) {
    item->setForeground(1, QBrush(Qt::red));
    QFont font = item->font(1);
    font.setBold(true);
    item->setFont(1, font);
  }
  if (value.editable && EditableType(value.type)) item->setFlags(item->flags() | Qt::ItemIsEditable);
  // Members are added under their parent with the same scope.
  for (const sim::DebugValue& member : value.members) addValue(item, member, scope);
}

void VariablesPanel::addValues(QTreeWidgetItem* parent, const std::vector<sim::DebugValue>& values,
                               const QString& scope) {
  for (const sim::DebugValue& value : values) addValue(parent, value, scope);
}

void VariablesPanel::show(const DebugSnapshot& snapshot, std::size_t frame) {
  filling_ = true;
  tree_->clear();
  if (frame < snapshot.frames.size()) {
    const DebugSnapshot::Frame& f = snapshot.frames[frame];
    // The selected frame's routine heads its parameters, then its locals; the Publics group is
    // added even when there is no such frame.
    auto* top = new QTreeWidgetItem(tree_, {f.routine});
    top->setFirstColumnSpanned(true);
    addValues(top, f.params, f.routine);
    addValues(top, f.locals, f.routine);
    top->setExpanded(true);
  }
  auto* publics = new QTreeWidgetItem(tree_, {QStringLiteral("Publics")});
  publics->setFirstColumnSpanned(true);
  addValues(publics, snapshot.globals, QStringLiteral("Publics"));
  publics->setExpanded(true);
  tree_->resizeColumnToContents(0);
  filling_ = false;
}

void VariablesPanel::newStop() {
  // Keys shown at the stop just left overwrite their remembered text, while keys not shown then
  // keep their older text.
  for (const auto& [key, text] : shown_) previous_[key] = text;
  shown_.clear();
}

void VariablesPanel::clear() {
  filling_ = true;
  tree_->clear();
  filling_ = false;
}

// Call stack -----------------------------------------------------------------

CallStackPanel::CallStackPanel(QWidget* parent) : QDockWidget(QStringLiteral("Call Stack"), parent) {
  setObjectName("dockCallStack");
  tree_ = NewTree(this, "treCallStack", {QStringLiteral("Routine"), QStringLiteral("Line")});
  tree_->setRootIsDecorated(false);
  setWidget(tree_);
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { emit frameChosen(tree_->indexOfTopLevelItem(item)); });
}

void CallStackPanel::show(const DebugSnapshot& snapshot, std::size_t selected) {
  tree_->clear();
  for (std::size_t i = 0; i < snapshot.frames.size(); ++i) {
    const auto& f = snapshot.frames[i];
    auto* item = new QTreeWidgetItem(
        tree_, {f.routine, QStringLiteral("%1:%2").arg(QFileInfo(f.module).fileName()).arg(f.line)});
    item->setToolTip(1, f.module);
    if (i == selected) {
      QFont font = item->font(0);
      font.setBold(true);
      item->setFont(0, font);
      item->setFont(1, font);
      tree_->setCurrentItem(item);
    }
  }
}

void CallStackPanel::clear() {
  tree_->clear();
}

// Breakpoints ----------------------------------------------------------------

BreakpointsPanel::BreakpointsPanel(QWidget* parent) : QDockWidget(QStringLiteral("Breakpoints"), parent) {
  setObjectName("dockBreakpoints");
  auto* body = new QWidget(this);
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  tree_ = NewTree(body, "treBreakpoints", {QStringLiteral("Module"), QStringLiteral("Line")});
  tree_->setRootIsDecorated(false);
  layout->addWidget(tree_);
  delete_ = new QPushButton(QStringLiteral("Delete"), body);
  delete_->setObjectName("btnBreakpointDelete");
  layout->addWidget(delete_);
  setWidget(body);
  connect(tree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
    if (filling_ || column != 0) return;
    emit enabledChanged(tree_->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
  });
  connect(tree_, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item) { emit rowChosen(tree_->indexOfTopLevelItem(item)); });
  connect(delete_, &QPushButton::clicked, this, [this] {
    if (QTreeWidgetItem* item = tree_->currentItem()) emit deleteRequested(tree_->indexOfTopLevelItem(item));
  });
}

void BreakpointsPanel::show(const std::vector<BreakpointRow>& rows) {
  filling_ = true;
  // The current row is kept by position across the rebuild, so after a row is deleted the row that
  // moves up becomes current.
  const int current = tree_->currentItem() ? tree_->indexOfTopLevelItem(tree_->currentItem()) : -1;
  tree_->clear();
  for (const BreakpointRow& row : rows) {
    auto* item = new QTreeWidgetItem(tree_, {QFileInfo(row.module).fileName(), QString::number(row.line)});
    item->setToolTip(0, row.module);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, row.enabled ? Qt::Checked : Qt::Unchecked);
  }
  if (current >= 0 && current < tree_->topLevelItemCount())
    tree_->setCurrentItem(tree_->topLevelItem(current));
  // Delete is disabled when there are no breakpoints.
  delete_->setEnabled(!rows.empty());
  filling_ = false;
}

}  // namespace zub::ide
