#include "ide/project_panel.h"

#include <QAction>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ide/picture_preview.h"

namespace zub::ide {

namespace {

constexpr int kPathRole = Qt::UserRole;  // full path of the module or picture
constexpr int kGroupRole = Qt::UserRole + 1;
constexpr int kIndexRole = Qt::UserRole + 2;

QString FullPath(const QString& projectFile, const std::string& path) {
  return QString::fromStdString(
      ProjectRelativePath(projectFile.toStdString(), path).lexically_normal().string());
}

QTreeWidgetItem* Entry(QTreeWidgetItem* group, ProjectGroup kind, int index, const QString& text,
                       const QString& path) {
  auto* item = new QTreeWidgetItem(group, {text});
  item->setData(0, kPathRole, path);
  item->setData(0, kGroupRole, static_cast<int>(kind));
  item->setData(0, kIndexRole, index);
  return item;
}

// A picture entry: its name and size, and its preview as icon.
void PictureItem(QTreeWidgetItem* item) {
  const QString path = item->data(0, kPathRole).toString();
  QString error;
  const QImage preview = PicturePreview(path, error);
  if (preview.isNull()) {
    item->setForeground(0, QColor(180, 0, 0));
    item->setToolTip(0, error);
  } else {
    // Every icon as large as the panel shows them, in whole pixels.
    item->setIcon(
        0, QIcon(QPixmap::fromImage(preview.scaled(32, 32, Qt::KeepAspectRatio, Qt::FastTransformation))));
    item->setToolTip(0, path + QStringLiteral("\nDouble click to draw it"));
  }
}

QAction* NewAction(QObject* parent, const char* name, const QString& text, const QString& toolTip = {}) {
  auto* action = new QAction(text, parent);
  action->setObjectName(name);
  action->setToolTip(toolTip.isEmpty() ? text : toolTip);
  return action;
}

}  // namespace

ProjectPanel::ProjectPanel(QWidget* parent)
    : QDockWidget(QStringLiteral("Project"), parent),
      tree_(new QTreeWidget),
      preview_(new QLabel),
      toolBar_(new QToolBar),
      contextMenu_(new QMenu(this)) {
  setObjectName("pnlProject");
  tree_->setObjectName("tvwProject");
  tree_->setHeaderHidden(true);
  tree_->setIconSize(QSize(32, 32));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  preview_->setObjectName("imgPreview");
  preview_->setAlignment(Qt::AlignCenter);
  preview_->setMinimumHeight(140);
  toolBar_->setObjectName("tbProject");
  toolBar_->setIconSize(QSize(16, 16));
  toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);

  newModuleAction = NewAction(this, "actNewModule", QStringLiteral("New Module..."),
                              QStringLiteral("Add a new module to the project"));
  existingModuleAction = NewAction(this, "actExistingModule", QStringLiteral("Existing Module..."),
                                   QStringLiteral("Add a module file to the project"));
  const int tileSizes[] = {8, 16, 32};
  for (int i = 0; i < 3; ++i)
    newTileActions[i] = NewAction(this, qPrintable(QStringLiteral("actNewTile%1").arg(tileSizes[i])),
                                  QStringLiteral("New Tile %1 x %1...").arg(tileSizes[i]));
  newBitmapActions[0] = NewAction(this, "actNewBitmap160", QStringLiteral("New Bitmap 160 x 100 (TI-89)..."));
  newBitmapActions[1] =
      NewAction(this, "actNewBitmap240", QStringLiteral("New Bitmap 240 x 128 (TI-92 Plus)..."));
  tileFromPngAction = NewAction(this, "actTileFromPng", QStringLiteral("Tile from PNG..."));
  bitmapFromPngAction = NewAction(this, "actBitmapFromPng", QStringLiteral("Bitmap from PNG..."));
  editPictureAction = NewAction(this, "actEditPicture", QStringLiteral("Draw"),
                                QStringLiteral("Open the picture in the picture editor"));
  renameAction = NewAction(this, "actRename", QStringLiteral("Rename..."));
  removeAction = NewAction(this, "actRemove", QStringLiteral("Remove"),
                           QStringLiteral("Take it out of the project (its file stays)"));
  moveUpAction =
      NewAction(this, "actMoveUp", QStringLiteral("Up"), QStringLiteral("Compile this module earlier"));
  moveDownAction =
      NewAction(this, "actMoveDown", QStringLiteral("Down"), QStringLiteral("Compile this module later"));

  auto* addMenu = new QMenu(this);
  addMenu->setObjectName("mnuProjectAdd");
  addMenu->addAction(newModuleAction);
  addMenu->addAction(existingModuleAction);
  addMenu->addSeparator();
  for (QAction* action : newTileActions) addMenu->addAction(action);
  for (QAction* action : newBitmapActions) addMenu->addAction(action);
  addMenu->addSeparator();
  addMenu->addAction(tileFromPngAction);
  addMenu->addAction(bitmapFromPngAction);
  auto* add = new QToolButton;
  add->setObjectName("cmdProjectAdd");
  add->setText(QStringLiteral("Add"));
  add->setMenu(addMenu);
  add->setPopupMode(QToolButton::InstantPopup);
  toolBar_->addWidget(add);
  for (QAction* action : {renameAction, removeAction, moveUpAction, moveDownAction})
    toolBar_->addAction(action);

  contextMenu_->addAction(editPictureAction);
  contextMenu_->addMenu(addMenu)->setText(QStringLiteral("Add"));
  contextMenu_->addSeparator();
  for (QAction* action : {renameAction, removeAction, moveUpAction, moveDownAction})
    contextMenu_->addAction(action);
  connect(tree_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { contextMenu_->popup(tree_->viewport()->mapToGlobal(at)); });
  connect(editPictureAction, &QAction::triggered, this, [this] {
    const ProjectEntry entry = current();
    if (entry.index >= 0 && entry.group != ProjectGroup::Modules) emit pictureChosen(entry);
  });

  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(toolBar_);
  layout->addWidget(tree_, 1);
  layout->addWidget(preview_);
  setWidget(body);
  connect(tree_, &QTreeWidget::itemActivated, this, &ProjectPanel::itemChosen);
  connect(tree_, &QTreeWidget::currentItemChanged, this, &ProjectPanel::previewItem);
  updateActions();
}

void ProjectPanel::showProject(const IdeProject& project) {
  const ProjectEntry chosen = current();
  tree_->clear();
  preview_->clear();
  if (project.file.isEmpty()) {
    updateActions();
    return;
  }
  const ProjectFile& contents = project.contents;
  setWindowTitle(QStringLiteral("Project: ") + QFileInfo(project.file).fileName());

  auto* modules = new QTreeWidgetItem(tree_, {QStringLiteral("Modules")});
  modules->setData(0, kGroupRole, static_cast<int>(ProjectGroup::Modules));
  modules->setData(0, kIndexRole, -1);
  for (std::size_t i = 0; i < contents.modules.size(); ++i) {
    const std::string& module = contents.modules[i];
    QTreeWidgetItem* item = Entry(modules, ProjectGroup::Modules, static_cast<int>(i),
                                  QString::fromStdString(module), FullPath(project.file, module));
    item->setToolTip(0, QStringLiteral("Double click to open"));
  }
  auto* tiles = new QTreeWidgetItem(tree_, {QStringLiteral("Tiles")});
  tiles->setData(0, kGroupRole, static_cast<int>(ProjectGroup::Tiles));
  tiles->setData(0, kIndexRole, -1);
  for (std::size_t i = 0; i < contents.tiles.size(); ++i) {
    const ProjectTile& tile = contents.tiles[i];
    PictureItem(Entry(tiles, ProjectGroup::Tiles, static_cast<int>(i),
                      QString::fromStdString(tile.name) + QStringLiteral("  (%1 x %1)").arg(tile.size),
                      FullPath(project.file, tile.image)));
  }
  auto* bitmaps = new QTreeWidgetItem(tree_, {QStringLiteral("Bitmaps")});
  bitmaps->setData(0, kGroupRole, static_cast<int>(ProjectGroup::Bitmaps));
  bitmaps->setData(0, kIndexRole, -1);
  for (std::size_t i = 0; i < contents.bitmaps.size(); ++i) {
    const ProjectBitmap& bitmap = contents.bitmaps[i];
    PictureItem(Entry(bitmaps, ProjectGroup::Bitmaps, static_cast<int>(i),
                      QString::fromStdString(bitmap.name) + QStringLiteral("  (bitmap)"),
                      FullPath(project.file, bitmap.image)));
  }
  tree_->expandAll();
  select(chosen);
  updateActions();
}

ProjectEntry ProjectPanel::current() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  if (!item) return {};
  return {static_cast<ProjectGroup>(item->data(0, kGroupRole).toInt()), item->data(0, kIndexRole).toInt()};
}

void ProjectPanel::select(ProjectEntry entry) {
  if (entry.group == ProjectGroup::None) return;
  QTreeWidgetItem* group = tree_->topLevelItem(static_cast<int>(entry.group));
  if (!group) return;
  QTreeWidgetItem* item = group;
  if (entry.index >= 0 && group->childCount() > 0)
    item = group->child(std::min(entry.index, group->childCount() - 1));
  tree_->setCurrentItem(item);
}

void ProjectPanel::itemChosen(QTreeWidgetItem* item) {
  if (!item) return;
  const ProjectEntry entry{static_cast<ProjectGroup>(item->data(0, kGroupRole).toInt()),
                           item->data(0, kIndexRole).toInt()};
  if (entry.index < 0) return;
  if (entry.group == ProjectGroup::Modules)
    emit moduleChosen(item->data(0, kPathRole).toString());
  else
    emit pictureChosen(entry);
}

// A picture is shown as large as the panel allows, in whole pixels.
void ProjectPanel::previewItem(QTreeWidgetItem* item) {
  updateActions();
  preview_->clear();
  if (!item || item->data(0, kIndexRole).toInt() < 0 ||
      item->data(0, kGroupRole).toInt() == static_cast<int>(ProjectGroup::Modules))
    return;
  QString error;
  const QImage picture = PicturePreview(item->data(0, kPathRole).toString(), error);
  if (picture.isNull()) {
    preview_->setText(error);
    preview_->setWordWrap(true);
    return;
  }
  const int width = std::max(1, preview_->width() - 8);
  const int scale = std::max(1, std::min(8, width / std::max(1, picture.width())));
  preview_->setPixmap(QPixmap::fromImage(picture.scaled(picture.size() * scale)));
}

void ProjectPanel::updateActions() {
  const ProjectEntry entry = current();
  const bool chosen = entry.index >= 0;
  const bool module = chosen && entry.group == ProjectGroup::Modules;
  renameAction->setEnabled(chosen);
  removeAction->setEnabled(chosen);
  editPictureAction->setEnabled(chosen && !module);
  const int count = module ? tree_->topLevelItem(0)->childCount() : 0;
  moveUpAction->setEnabled(module && entry.index > 0);
  moveDownAction->setEnabled(module && entry.index + 1 < count);
}

}  // namespace zub::ide
