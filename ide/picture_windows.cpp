/*
 * Keeps the main window's picture editors and sends every open request through open, which raises
 * a window already showing the same file or else builds, loads and shows a new one. openEntry
 * turns a project tile or bitmap into its file, found relative to the project file, and openFile
 * reads a lone PNG to decide between tile and bitmap. The list holds guarded pointers, so
 * windows() yields only windows that still exist. withOpenPictures writes each changed window's
 * picture to a numbered PNG in a folder and points a copy of the project at it.
 */
#include "ide/picture_windows.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "ide/main_window.h"

namespace zub::ide {

namespace {

// Resolves `image` against the project file through ProjectRelativePath, normalizes it and makes
// it absolute, so it can be compared with the absolute paths the windows keep.
QString FullPath(const QString& projectFile, const std::string& image) {
  return QFileInfo(QString::fromStdString(
                       ProjectRelativePath(projectFile.toStdString(), image).lexically_normal().string()))
      .absoluteFilePath();
}

}  // namespace

// Parented to the main window, so Qt deletes it along with that window.
PictureWindows::PictureWindows(MainWindow& window) : QObject(&window), window_(window) {
  connect(window.projectPanel(), &ProjectPanel::pictureChosen, this, &PictureWindows::openEntry);
}

QList<PictureWindow*> PictureWindows::windows() const {
  QList<PictureWindow*> open;
  // A QPointer turns null once its window is deleted, so deleted windows drop out here even though
  // their entries stay in windows_.
  for (const QPointer<PictureWindow>& window : windows_)
    if (window) open.append(window);
  return open;
}

PictureWindow* PictureWindows::openEntry(ProjectEntry entry) {
  const ProjectFile& project = window_.project().contents;
  const std::size_t i = static_cast<std::size_t>(entry.index);
  // The signed test runs before the size test; any other group, or an index outside the list,
  // opens nothing and returns null.
  if (entry.group == ProjectGroup::Tiles && entry.index >= 0 && i < project.tiles.size())
    return open(FullPath(window_.projectFile(), project.tiles[i].image),
                PictureKind::Tile(project.tiles[i].size), QString::fromStdString(project.tiles[i].name));
  if (entry.group == ProjectGroup::Bitmaps && entry.index >= 0 && i < project.bitmaps.size())
    return open(FullPath(window_.projectFile(), project.bitmaps[i].image), PictureKind::Bitmap(),
                QString::fromStdString(project.bitmaps[i].name));
  return nullptr;
}

PictureWindow* PictureWindows::openFile(const QString& path) {
  // The file is read as a bitmap only to learn its size; a read error is shown and no window
  // opens.
  const PictureRead probe = ReadPicturePng(path, PictureKind::Bitmap());
  if (!probe.error.isEmpty()) {
    QMessageBox::warning(&window_, QStringLiteral("Open Picture"), probe.error);
    return nullptr;
  }
  const int size = probe.fileWidth;
  // For example, 16x16 opens as Tile(16), while 16x8 or 64x64 opens as a bitmap.
  const bool tile = probe.fileWidth == probe.fileHeight && (size == 8 || size == 16 || size == 32);
  return open(path, tile ? PictureKind::Tile(size) : PictureKind::Bitmap(),
              QFileInfo(path).completeBaseName());
}

PictureWindow* PictureWindows::open(const QString& path, const PictureKind& kind, const QString& name) {
  const QString absolute = QFileInfo(path).absoluteFilePath();
  // Two paths to one file compare equal as QFileInfo, so the existing window comes forward instead
  // of a second one opening.
  for (PictureWindow* window : windows())
    if (QFileInfo(window->path()) == QFileInfo(absolute)) {
      window->show();
      window->raise();
      window->activateWindow();
      return window;
    }
  auto* window = new PictureWindow(absolute, kind, name, &window_);
  QString error;
  // A window that cannot load is deleted before its error is shown, so it never enters windows_.
  if (!window->load(error)) {
    delete window;
    QMessageBox::warning(&window_, QStringLiteral("Open Picture"), error);
    return nullptr;
  }
  // A picture saved shows in the panel's icons and preview.
  connect(window, &PictureWindow::saved, this,
          [this] { window_.projectPanel()->showProject(window_.project()); });
  windows_.append(window);
  window->resize(kind.tile ? QSize(760, 520) : QSize(1200, 700));
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

bool PictureWindows::closeAll() {
  // close() runs each window's closeEvent, which may refuse; the first refusal stops the loop and
  // leaves the later windows open.
  for (PictureWindow* window : windows())
    if (!window->close()) return false;
  return true;
}

ProjectFile PictureWindows::withOpenPictures(const ProjectFile& project, const QString& projectFile,
                                             const QString& folder) const {
  // The edits go to a copy, so the project passed in keeps its own image paths.
  ProjectFile copy = project;
  int n = 0;
  auto replace = [&](std::string& image, const PictureKind& kind) {
    const QString path = FullPath(projectFile, image);
    for (PictureWindow* window : windows()) {
      // Only changed windows are written, those with edits in their history or opened from a
      // refused file; otherwise the entry keeps its path and the file on disk is used.
      if (!window->isModified() || QFileInfo(window->path()) != QFileInfo(path)) continue;
      // n counts across tiles and bitmaps alike, so one call names its files picture1.png,
      // picture2.png and so on without collisions.
      const QString written = QDir(folder).filePath(QStringLiteral("picture%1.png").arg(++n));
      QString error;
      // When the write fails, the error is dropped and the entry keeps its original path.
      if (WritePicturePng(written, window->picture(), kind, error)) image = written.toStdString();
    }
  };
  // Each tile is written as a tile of its own size, and each bitmap as a bitmap.
  for (ProjectTile& tile : copy.tiles) replace(tile.image, PictureKind::Tile(tile.size));
  for (ProjectBitmap& bitmap : copy.bitmaps) replace(bitmap.image, PictureKind::Bitmap());
  return copy;
}

}  // namespace zub::ide
