#include "ide/app_paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "zub_paths.h"

namespace zub::ide {

namespace {

// The first of the places that holds `relative` (a file or a folder).
QString Find(const QString& relative, bool folder) {
  const QString app = QCoreApplication::applicationDirPath();
  const QStringList roots = {app + "/" ZUB_DATA_FROM_BIN, app + "/" ZUB_DATA_IN_BUILD};
  for (const QString& root : roots) {
    const QFileInfo info(QDir(root).filePath(relative));
    if (folder ? info.isDir() : info.isFile()) return info.canonicalFilePath();
  }
  return {};
}

}  // namespace

QString SamplesFolder() {
  return Find(QStringLiteral("samples"), true);
}
QString GuideFile() {
  return Find(QStringLiteral("docs/guide.md"), false);
}

}  // namespace zub::ide
