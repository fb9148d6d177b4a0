/*
 * Carries out the project panel's edits: adding, renaming, removing and reordering modules, tiles
 * and bitmaps. Each ask method gets a name or file through a dialog and passes it to the matching
 * add, rename or remove method. That method checks it, does any disk work, such as writing a new
 * module, creating or copying a PNG into the pictures folder, or renaming a file, and then hands
 * an edited copy of the window's project contents to changed(). changed() installs the copy and
 * selects the affected entry in the panel. These edits change only the project held in memory;
 * renameModule also writes the project file, because the file on disk has already been renamed.
 * Problems are shown through refuse(), which always returns false so callers can return its result
 * directly.
 */
#include "ide/project_edit_commands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "ide/file_commands.h"
#include "ide/main_window.h"
#include "ide/module_file.h"
#include "ide/module_window.h"
#include "ide/project_commands.h"
#include "library/picture_names.h"
#include "translator/text_helpers.h"

namespace zub::ide {

namespace {

// `path` as the project file at `projectFile` writes it: relative to its
// folder, with '/' between folders.
std::string RelativeTo(const QString& projectFile, const QString& path) {
  // For example, project "/p/game.zubproj" and path "/p/enemies.zub" give "enemies.zub"; a file
  // outside the folder gives a path that starts with "..".
  return QDir(QFileInfo(projectFile).absolutePath()).relativeFilePath(path).toStdString();
}

// A module's file name as the panel takes it: a name without folder,
// ".zub" added when it has no extension.
QString ModuleFileName(QString name, QString& problem) {
  // Returns an empty string exactly when `problem` is set. Examples: " enemies " gives
  // "enemies.zub", "notes.txt" is kept as it is, and "src/a.zub" or ".." is refused because the
  // module must go into the project's folder.
  name = name.trimmed();
  if (name.isEmpty()) {
    problem = QStringLiteral("A module needs a file name.");
    return {};
  }
  if (name.contains('/') || name.contains('\\') || name == "." || name == "..") {
    problem = QStringLiteral(
                  "\"%1\" is not a file name: give the name alone, the module goes into the "
                  "project's folder.")
                  .arg(name);
    return {};
  }
  for (const QChar c : name)
    if (c.unicode() < 0x20) {
      problem = QStringLiteral("A file name may not hold control characters.");
      return {};
    }
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".zub");
  return name;
}

// A picture name made of a file's name: its letters, digits and "_",
// from the first letter on.
QString PictureNameOf(const QString& file) {
  QString name;
  // Characters outside ASCII are dropped, and so is everything before the first letter. For
  // example, "3d-Sky map.png" has the base name "3d-Sky map", which gives "dSkymap". A name with
  // nothing left becomes "picture".
  for (const QChar c : QFileInfo(file).completeBaseName()) {
    if (c.unicode() >= 128) continue;
    if (name.isEmpty() && !c.isLetter()) continue;
    if (c.isLetterOrNumber() || c == '_') name += c;
  }
  return name.isEmpty() ? QStringLiteral("picture") : name;
}

const char* KindWord(bool tile) {
  return tile ? "tile" : "bitmap";
}

}  // namespace

QString PictureNameProblemIn(const ProjectFile& project, const QString& name, bool tile,
                             ProjectEntry except) {
  // The library's naming rule is checked first, and its message is shown with a capital first
  // letter. Names are then compared ignoring case across both tiles and bitmaps, so a tile and a
  // bitmap cannot share a name. `except` is the entry being renamed, so keeping its own name, or
  // changing only its case, does not count as taken. An empty result means the name is accepted.
  const std::string text = name.toStdString();
  if (const auto problem = PictureNameProblem(KindWord(tile), text)) {
    QString why = QString::fromStdString(*problem);
    why[0] = why[0].toUpper();
    return why;
  }
  auto taken = [&](const std::string& other, ProjectGroup group, std::size_t index) {
    const bool self = except.group == group && except.index == static_cast<int>(index);
    return !self && EqualsIgnoreCase(other, text);
  };
  for (std::size_t i = 0; i < project.tiles.size(); ++i)
    if (taken(project.tiles[i].name, ProjectGroup::Tiles, i))
      return QStringLiteral("The tile %1 has that name already: each tile and bitmap needs a name of its own")
          .arg(QString::fromStdString(project.tiles[i].name));
  for (std::size_t i = 0; i < project.bitmaps.size(); ++i)
    if (taken(project.bitmaps[i].name, ProjectGroup::Bitmaps, i))
      return QStringLiteral(
                 "The bitmap %1 has that name already: each tile and bitmap needs a name of its own")
          .arg(QString::fromStdString(project.bitmaps[i].name));
  return {};
}

ProjectEditCommands::ProjectEditCommands(MainWindow& window) : QObject(&window), window_(window) {
  ProjectPanel* panel = window.projectPanel();
  connect(panel->newModuleAction, &QAction::triggered, this, &ProjectEditCommands::askNewModule);
  connect(panel->existingModuleAction, &QAction::triggered, this, &ProjectEditCommands::askExistingModule);
  // The three New Tile actions make 8, 16 and 32 pixel tiles, in that order. The two New Bitmap
  // actions make 160 x 100 and 240 x 128 bitmaps. Move up steps by -1 and move down by +1.
  const int tileSizes[] = {8, 16, 32};
  for (int i = 0; i < 3; ++i)
    connect(panel->newTileActions[i], &QAction::triggered, this,
            [this, size = tileSizes[i]] { askNewTile(size); });
  connect(panel->newBitmapActions[0], &QAction::triggered, this, [this] { askNewBitmap(160, 100); });
  connect(panel->newBitmapActions[1], &QAction::triggered, this, [this] { askNewBitmap(240, 128); });
  connect(panel->tileFromPngAction, &QAction::triggered, this, [this] { askPictureFromPng(true); });
  connect(panel->bitmapFromPngAction, &QAction::triggered, this, [this] { askPictureFromPng(false); });
  connect(panel->renameAction, &QAction::triggered, this, &ProjectEditCommands::askRename);
  connect(panel->removeAction, &QAction::triggered, this, &ProjectEditCommands::removeCurrent);
  connect(panel->moveUpAction, &QAction::triggered, this, [this] { moveCurrent(-1); });
  connect(panel->moveDownAction, &QAction::triggered, this, [this] { moveCurrent(1); });
}

bool ProjectEditCommands::refuse(const QString& title, const QString& why) {
  QMessageBox::warning(&window_, title, why);
  return false;
}

QString ProjectEditCommands::projectFolder() const {
  return QFileInfo(window_.projectFile()).absolutePath();
}

void ProjectEditCommands::changed(ProjectFile contents, ProjectEntry select) {
  // The panel's selection is set after the new contents are installed, to the entry that was
  // added, changed or moved.
  window_.changeProject(contents);
  window_.projectPanel()->select(select);
}

bool ProjectEditCommands::addNewModule(const QString& fileName) {
  const QString title = QStringLiteral("New Module");
  // Module paths are stored relative to the project file, so a project file is needed before one
  // can be added.
  if (window_.projectFile().isEmpty()) return refuse(title, QStringLiteral("Open or make a project first."));
  QString problem;
  const QString name = ModuleFileName(fileName, problem);
  if (name.isEmpty()) return refuse(title, problem);
  const QString path = QDir(projectFolder()).filePath(name);
  // An existing file is refused instead of being overwritten.
  if (QFileInfo::exists(path))
    return refuse(title, QStringLiteral("%1 exists already: add it with Add, Existing Module.").arg(path));
  // The new module starts as one comment line ending in CR LF, e.g. "' enemies.zub: procedures and
  // functions of the program".
  const QByteArray text =
      QStringLiteral("' %1: procedures and functions of the program\r\n").arg(name).toUtf8();
  QString error;
  if (!WriteModuleFile(path, text, error)) return refuse(title, error);
  ProjectFile contents = window_.project().contents;
  // The module is appended at the end and selected there. Its window is opened and activated only
  // after the project has changed.
  contents.modules.push_back(RelativeTo(window_.projectFile(), path));
  changed(contents, {ProjectGroup::Modules, static_cast<int>(contents.modules.size()) - 1});
  if (ModuleWindow* module = window_.fileCommands().openFile(path)) window_.activate(module);
  return true;
}

bool ProjectEditCommands::addExistingModule(const QString& path) {
  const QString title = QStringLiteral("Existing Module");
  if (window_.projectFile().isEmpty()) return refuse(title, QStringLiteral("Open or make a project first."));
  const QString absolute = QFileInfo(path).absoluteFilePath();
  QByteArray text;
  QString error;
  // The file is read first, so a file that cannot be read is refused before it is listed.
  if (!ReadModuleFile(absolute, text, error)) return refuse(title, error);
  ProjectFile contents = window_.project().contents;
  // Paths are compared as files, not as text, so "./a.zub" and "a.zub" in the project's folder
  // count as the same module.
  for (const std::string& module : contents.modules)
    if (QFileInfo(QString::fromStdString(
            ProjectRelativePath(window_.projectFile().toStdString(), module).string())) ==
        QFileInfo(absolute))
      return refuse(title, QStringLiteral("%1 is a module of the project already.").arg(absolute));
  contents.modules.push_back(RelativeTo(window_.projectFile(), absolute));
  changed(contents, {ProjectGroup::Modules, static_cast<int>(contents.modules.size()) - 1});
  return true;
}

bool ProjectEditCommands::removeModule(int index) {
  ProjectFile contents = window_.project().contents;
  if (index < 0 || index >= static_cast<int>(contents.modules.size())) return false;
  // The last module cannot be removed. Removing a module only takes it out of the list; its file
  // stays on disk.
  if (contents.modules.size() == 1)
    return refuse(QStringLiteral("Remove"), QStringLiteral("A program needs at least one module."));
  contents.modules.erase(contents.modules.begin() + index);
  changed(contents, {ProjectGroup::Modules, index});
  return true;
}

bool ProjectEditCommands::renameModule(int index, const QString& fileName) {
  const QString title = QStringLiteral("Rename");
  ProjectFile contents = window_.project().contents;
  if (index < 0 || index >= static_cast<int>(contents.modules.size())) return false;
  QString problem;
  const QString name = ModuleFileName(fileName, problem);
  if (name.isEmpty()) return refuse(title, problem);
  const QString oldPath =
      QString::fromStdString(ProjectRelativePath(window_.projectFile().toStdString(),
                                                 contents.modules[static_cast<std::size_t>(index)])
                                 .lexically_normal()
                                 .string());
  // The renamed file stays in the same folder as the old one. A name that leads to the same file
  // does nothing and counts as success.
  const QString newPath = QFileInfo(oldPath).dir().filePath(name);
  if (QFileInfo(newPath) == QFileInfo(oldPath)) return true;
  if (QFileInfo::exists(newPath)) return refuse(title, QStringLiteral("%1 exists already.").arg(newPath));
  // The window is looked up by its old path before the rename, because afterwards the old path no
  // longer matches.
  ModuleWindow* open = window_.findModuleWindow(oldPath);
  if (!QFile::rename(oldPath, newPath))
    return refuse(title, QStringLiteral("%1 cannot be renamed to %2.").arg(oldPath, name));
  if (open) {
    open->setFileName(QFileInfo(newPath).absoluteFilePath());
    open->setCaption(name);
  }
  contents.modules[static_cast<std::size_t>(index)] = RelativeTo(window_.projectFile(), newPath);
  changed(contents, {ProjectGroup::Modules, index});
  // The disk has the new name now: the project file must say it too.
  return window_.projectCommands().writeProject(window_.projectFile(), window_.projectCommands().contents());
}

bool ProjectEditCommands::moveModule(int index, int step) {
  ProjectFile contents = window_.project().contents;
  const int to = index + step;
  // Out-of-range moves, such as moving the first module up or the last one down, return false and
  // change nothing.
  if (index < 0 || to < 0 || index >= static_cast<int>(contents.modules.size()) ||
      to >= static_cast<int>(contents.modules.size()))
    return false;
  std::swap(contents.modules[static_cast<std::size_t>(index)],
            contents.modules[static_cast<std::size_t>(to)]);
  changed(contents, {ProjectGroup::Modules, to});
  return true;
}

QString ProjectEditCommands::freePictureFile(const QString& base) const {
  // For example, base "sky" gives "sky.png", then "sky_2.png", "sky_3.png" and so on while those
  // names exist in the pictures folder under the project's folder. The full path is returned.
  const QDir folder(QDir(projectFolder()).filePath(QString::fromLatin1(kPicturesFolder)));
  QString name = base + QStringLiteral(".png");
  for (int n = 2; QFileInfo::exists(folder.filePath(name)); ++n)
    name = QStringLiteral("%1_%2.png").arg(base).arg(n);
  return folder.filePath(name);
}

bool ProjectEditCommands::addNewPicture(const PictureKind& kind, const QString& name, int width, int height) {
  const QString title = kind.tile ? QStringLiteral("New Tile") : QStringLiteral("New Bitmap");
  if (window_.projectFile().isEmpty()) return refuse(title, QStringLiteral("Open or make a project first."));
  ProjectFile contents = window_.project().contents;
  // The name is checked before any file is made. mkpath creates the pictures folder when it is
  // missing, and the PNG is named after the picture.
  if (const QString problem = PictureNameProblemIn(contents, name, kind.tile, {}); !problem.isEmpty())
    return refuse(title, problem);
  QDir(projectFolder()).mkpath(QString::fromLatin1(kPicturesFolder));
  const QString path = freePictureFile(name);
  QString error;
  if (!WritePicturePng(path, NewPicture(kind, width, height), kind, error)) return refuse(title, error);
  const std::string image = RelativeTo(window_.projectFile(), path);
  if (kind.tile) {
    contents.tiles.push_back({name.toStdString(), kind.size, image, 0});
    changed(contents, {ProjectGroup::Tiles, static_cast<int>(contents.tiles.size()) - 1});
  } else {
    contents.bitmaps.push_back({name.toStdString(), image, 0});
    changed(contents, {ProjectGroup::Bitmaps, static_cast<int>(contents.bitmaps.size()) - 1});
  }
  return true;
}

bool ProjectEditCommands::addPictureFromPng(bool tile, const QString& name, const QString& path) {
  const QString title = tile ? QStringLiteral("Tile from PNG") : QStringLiteral("Bitmap from PNG");
  if (window_.projectFile().isEmpty()) return refuse(title, QStringLiteral("Open or make a project first."));
  ProjectFile contents = window_.project().contents;
  if (const QString problem = PictureNameProblemIn(contents, name, tile, {}); !problem.isEmpty())
    return refuse(title, problem);
  // What zubc would say of the picture, before it is copied.
  int size = 0;
  if (tile) {
    // The first read is only a probe to learn the file's size, read as a 32 pixel tile. For
    // example, a 16 x 16 file is read again as Tile(16), and a 16 x 8 file is refused. Bitmaps are
    // read once.
    const PictureRead probe = ReadPicturePng(path, PictureKind::Tile(32));
    if (!probe.error.isEmpty()) return refuse(title, probe.error);
    size = probe.fileWidth;
    if (probe.fileWidth != probe.fileHeight || (size != 8 && size != 16 && size != 32))
      return refuse(title, QStringLiteral("%1 is %2 x %3 pixels: a tile is 8, 16 or 32 pixels square.")
                               .arg(QFileInfo(path).fileName())
                               .arg(probe.fileWidth)
                               .arg(probe.fileHeight));
  }
  const PictureRead read = ReadPicturePng(path, tile ? PictureKind::Tile(size) : PictureKind::Bitmap());
  if (!read.error.isEmpty()) return refuse(title, read.error);
  // `error` means the PNG could not be used at all; `problem` is a finding about its pixels, shown
  // after the file's name. Either one refuses the picture.
  if (!read.problem.isEmpty()) return refuse(title, QFileInfo(path).fileName() + ": " + read.problem);
  QDir(projectFolder()).mkpath(QString::fromLatin1(kPicturesFolder));
  // The copy is named after the source file, not after the picture name, and the source file is
  // left untouched.
  const QString copy = freePictureFile(QFileInfo(path).completeBaseName());
  if (!QFile::copy(path, copy))
    return refuse(title, QStringLiteral("%1 cannot be copied to %2.").arg(path, copy));
  const std::string image = RelativeTo(window_.projectFile(), copy);
  if (tile) {
    contents.tiles.push_back({name.toStdString(), size, image, 0});
    changed(contents, {ProjectGroup::Tiles, static_cast<int>(contents.tiles.size()) - 1});
  } else {
    contents.bitmaps.push_back({name.toStdString(), image, 0});
    changed(contents, {ProjectGroup::Bitmaps, static_cast<int>(contents.bitmaps.size()) - 1});
  }
  return true;
}

bool ProjectEditCommands::removePicture(ProjectEntry entry) {
  ProjectFile contents = window_.project().contents;
  // Only the project entry is removed; the PNG stays on disk. Module entries and an empty
  // selection return false.
  if (entry.group == ProjectGroup::Tiles && entry.index >= 0 &&
      entry.index < static_cast<int>(contents.tiles.size()))
    contents.tiles.erase(contents.tiles.begin() + entry.index);
  else if (entry.group == ProjectGroup::Bitmaps && entry.index >= 0 &&
           entry.index < static_cast<int>(contents.bitmaps.size()))
    contents.bitmaps.erase(contents.bitmaps.begin() + entry.index);
  else
    return false;
  changed(contents, entry);
  return true;
}

bool ProjectEditCommands::renamePicture(ProjectEntry entry, const QString& name) {
  ProjectFile contents = window_.project().contents;
  const bool tile = entry.group == ProjectGroup::Tiles;
  const int count = static_cast<int>(tile ? contents.tiles.size() : contents.bitmaps.size());
  // The entry itself is passed as `except`, so the picture's current name does not block the
  // rename.
  if (entry.group == ProjectGroup::Modules || entry.index < 0 || entry.index >= count) return false;
  if (const QString problem = PictureNameProblemIn(contents, name, tile, entry); !problem.isEmpty())
    return refuse(QStringLiteral("Rename"), problem);
  const std::size_t i = static_cast<std::size_t>(entry.index);
  (tile ? contents.tiles[i].name : contents.bitmaps[i].name) = name.toStdString();
  changed(contents, entry);
  return true;
}

QString ProjectEditCommands::askName(const QString& title, const QString& label, const QString& proposed) {
  QInputDialog dialog(&window_);
  dialog.setObjectName("dlgProjectName");
  dialog.setWindowTitle(title);
  dialog.setLabelText(label);
  dialog.setTextValue(proposed);
  if (dialog.exec() != QDialog::Accepted) return {};
  // The text is trimmed, so a cancelled dialog and blank input both give an empty string, and
  // callers take that as "do nothing".
  return dialog.textValue().trimmed();
}

void ProjectEditCommands::askNewModule() {
  const QString name = askName(QStringLiteral("New Module"), QStringLiteral("File name of the new module:"),
                               QStringLiteral("module.zub"));
  if (!name.isEmpty()) addNewModule(name);
}

void ProjectEditCommands::askExistingModule() {
  QFileDialog dialog(&window_, QStringLiteral("Existing Module"), projectFolder());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QString::fromLatin1(kModuleFilter));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    addExistingModule(dialog.selectedFiles().first());
}

void ProjectEditCommands::askNewTile(int size) {
  const QString name =
      askName(QStringLiteral("New Tile"), QStringLiteral("Name of the tile (PutTile x, y, NAME):"),
              QStringLiteral("tile%1").arg(window_.project().contents.tiles.size() + 1));
  if (!name.isEmpty()) addNewPicture(PictureKind::Tile(size), name);
}

void ProjectEditCommands::askNewBitmap(int width, int height) {
  const QString name =
      askName(QStringLiteral("New Bitmap"), QStringLiteral("Name of the bitmap (DrawBitmap NAME):"),
              QStringLiteral("bitmap%1").arg(window_.project().contents.bitmaps.size() + 1));
  if (!name.isEmpty()) addNewPicture(PictureKind::Bitmap(), name, width, height);
}

void ProjectEditCommands::askPictureFromPng(bool tile) {
  QFileDialog dialog(&window_, tile ? QStringLiteral("Tile from PNG") : QStringLiteral("Bitmap from PNG"),
                     projectFolder());
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(QStringLiteral("PNG pictures (*.png)"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString path = dialog.selectedFiles().first();
  // The dialog's title is reused, and the proposed name comes from the PNG's file name through
  // PictureNameOf.
  const QString name = askName(dialog.windowTitle(), QStringLiteral("Name of the %1:").arg(KindWord(tile)),
                               PictureNameOf(path));
  if (!name.isEmpty()) addPictureFromPng(tile, name, path);
}

void ProjectEditCommands::askRename() {
  const ProjectEntry entry = window_.projectPanel()->current();
  // An index below 0 means nothing is selected in the panel. A module rename proposes the file
  // name part of its stored relative path.
  if (entry.index < 0) return;
  const ProjectFile& contents = window_.project().contents;
  const std::size_t i = static_cast<std::size_t>(entry.index);
  switch (entry.group) {
    case ProjectGroup::Modules: {
      const QString name = askName(QStringLiteral("Rename"), QStringLiteral("New file name of the module:"),
                                   QFileInfo(QString::fromStdString(contents.modules[i])).fileName());
      if (!name.isEmpty()) renameModule(entry.index, name);
      break;
    }
    case ProjectGroup::Tiles:
    case ProjectGroup::Bitmaps: {
      const bool tile = entry.group == ProjectGroup::Tiles;
      const QString name =
          askName(QStringLiteral("Rename"), QStringLiteral("New name of the %1:").arg(KindWord(tile)),
                  QString::fromStdString(tile ? contents.tiles[i].name : contents.bitmaps[i].name));
      if (!name.isEmpty()) renamePicture(entry, name);
      break;
    }
    case ProjectGroup::None:
      break;
  }
}

void ProjectEditCommands::removeCurrent() {
  const ProjectEntry entry = window_.projectPanel()->current();
  // Any other entry goes to removePicture, which ignores an empty selection.
  if (entry.group == ProjectGroup::Modules)
    removeModule(entry.index);
  else
    removePicture(entry);
}

void ProjectEditCommands::moveCurrent(int step) {
  const ProjectEntry entry = window_.projectPanel()->current();
  // Only modules can be reordered; the move actions do nothing for tiles and bitmaps.
  if (entry.group == ProjectGroup::Modules) moveModule(entry.index, step);
}

}  // namespace zub::ide
