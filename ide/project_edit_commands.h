// The changes the project panel makes: modules added (new or existing),
// removed (the file stays), renamed and moved (their order is the order of
// compilation); tiles and bitmaps added (new, or from a PNG copied into
// the project's pictures folder), removed and renamed, their names checked
// as zubc checks them. Each change marks the project changed; Save Project
// writes it. The ask...() commands ask what they need, then call the
// others, which tests call directly.
#pragma once

#include <QObject>
#include <QString>

#include "ide/picture_png.h"
#include "ide/project_panel.h"

namespace zub::ide {

class MainWindow;

// Why `name` cannot name a picture of the project: zubc's checks, and no
// other tile or bitmap with it (ignoring case; `except` is the entry being
// renamed). Empty when it can.
QString PictureNameProblemIn(const ProjectFile& project, const QString& name, bool tile, ProjectEntry except);

// The folder new and copied pictures go to, inside the project's folder.
inline constexpr char kPicturesFolder[] = "pictures";

class ProjectEditCommands : public QObject {
  Q_OBJECT

 public:
  explicit ProjectEditCommands(MainWindow& window);

  // Each returns false, after saying why in a message box, when it cannot
  // be done.
  bool addNewModule(const QString& fileName);
  bool addExistingModule(const QString& path);
  bool removeModule(int index);
  // Renames the module's file too (and its window); the project is saved,
  // so that its file names the module as the disk does.
  bool renameModule(int index, const QString& fileName);
  bool moveModule(int index, int step);

  // A new picture in pictures/NAME.png: a tile all transparent, a bitmap
  // all white of `width` x `height`.
  bool addNewPicture(const PictureKind& kind, const QString& name, int width = 0, int height = 0);
  // A copy of the PNG at `path` in the pictures folder, when zubc takes it
  // as a picture of that kind (a tile's size is the PNG's).
  bool addPictureFromPng(bool tile, const QString& name, const QString& path);
  bool removePicture(ProjectEntry entry);
  bool renamePicture(ProjectEntry entry, const QString& name);

  // The panel's commands, asking names and files with dialogs.
  void askNewModule();
  void askExistingModule();
  void askNewTile(int size);
  void askNewBitmap(int width, int height);
  void askPictureFromPng(bool tile);
  void askRename();
  void removeCurrent();
  void moveCurrent(int step);

 private:
  bool refuse(const QString& title, const QString& why);
  QString projectFolder() const;
  void changed(ProjectFile contents, ProjectEntry select);
  // A file name in the pictures folder not taken yet, made of `base`.
  QString freePictureFile(const QString& base) const;
  QString askName(const QString& title, const QString& label, const QString& proposed);

  MainWindow& window_;
};

}  // namespace zub::ide
