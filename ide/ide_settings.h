// What zubide keeps in the per-user settings store: the main window's
// place and size in the section "Settings" (decimal text, in twips), the
// first-start marker, and the recent files of the File menu.
#pragma once

#include <QStringList>

class QSettings;

namespace zub::ide {

struct MainPlacement {
  int left = 1000;  // twips
  int top = 1000;
  int width = 6500;
  int height = 6500;
};

// The stored placement; a key that is missing or not a number keeps its
// value in `defaults`.
MainPlacement ReadMainPlacement(QSettings& settings, const MainPlacement& defaults = {});
void WriteMainPlacement(QSettings& settings, const MainPlacement& placement);
// "First" = "1": the program has run at least once.
void WriteFirstStart(QSettings& settings);

// The recent files, most recent first.
inline constexpr int kRecentFileCount = 3;
QStringList ReadRecentFiles(QSettings& settings);
void WriteRecentFiles(QSettings& settings, const QStringList& files);
// `files` with `path` put first, without duplicates, at most kRecentFileCount long.
QStringList WithRecentFile(QStringList files, const QString& path);

}  // namespace zub::ide
