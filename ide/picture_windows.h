// The open picture windows: one per file, opened from the project panel
// (double click on a tile or bitmap) or as a PNG file. A picture saved
// refreshes the panel; Compile takes the pictures as their windows show
// them, saved or not, as it takes modules; closing the project asks about
// each changed picture.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>

#include "ide/picture_window.h"
#include "ide/project_panel.h"

namespace zub::ide {

class MainWindow;

class PictureWindows : public QObject {
  Q_OBJECT

 public:
  explicit PictureWindows(MainWindow& window);

  // Opens (or shows) the window of a tile or bitmap of the project.
  PictureWindow* openEntry(ProjectEntry entry);
  // Opens a PNG alone: a tile when it is 8, 16 or 32 pixels square, else a
  // bitmap. Tells why, and opens nothing, when it cannot be read.
  PictureWindow* openFile(const QString& path);
  PictureWindow* open(const QString& path, const PictureKind& kind, const QString& name);

  QList<PictureWindow*> windows() const;
  // Closes every window, each asking about its changes; false when one
  // stays open.
  bool closeAll();

  // The project with every picture changed in a window written into
  // `folder` and named there, as Compile reads it.
  ProjectFile withOpenPictures(const ProjectFile& project, const QString& projectFile,
                               const QString& folder) const;

 private:
  MainWindow& window_;
  QList<QPointer<PictureWindow>> windows_;
};

}  // namespace zub::ide
