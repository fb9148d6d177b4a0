#include "ide/ide_settings.h"

#include <QSettings>

namespace zub::ide {

namespace {

constexpr char kSection[] = "Settings";
constexpr char kRecentSection[] = "RecentFiles";

void ReadTwips(QSettings& settings, const char* key, int& value) {
  bool ok = false;
  const int stored = settings.value(key).toString().trimmed().toInt(&ok);
  if (ok) value = stored;
}

}  // namespace

MainPlacement ReadMainPlacement(QSettings& settings, const MainPlacement& defaults) {
  MainPlacement placement = defaults;
  settings.beginGroup(kSection);
  ReadTwips(settings, "MainLeft", placement.left);
  ReadTwips(settings, "MainTop", placement.top);
  ReadTwips(settings, "MainWidth", placement.width);
  ReadTwips(settings, "MainHeight", placement.height);
  settings.endGroup();
  return placement;
}

void WriteMainPlacement(QSettings& settings, const MainPlacement& placement) {
  settings.beginGroup(kSection);
  settings.setValue("MainLeft", QString::number(placement.left));
  settings.setValue("MainTop", QString::number(placement.top));
  settings.setValue("MainWidth", QString::number(placement.width));
  settings.setValue("MainHeight", QString::number(placement.height));
  settings.endGroup();
}

void WriteFirstStart(QSettings& settings) {
  settings.beginGroup(kSection);
  settings.setValue("First", QStringLiteral("1"));
  settings.endGroup();
}

QStringList ReadRecentFiles(QSettings& settings) {
  QStringList files;
  settings.beginGroup(kRecentSection);
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString file = settings.value(QStringLiteral("File%1").arg(i)).toString();
    if (!file.isEmpty()) files.append(file);
  }
  settings.endGroup();
  return files;
}

void WriteRecentFiles(QSettings& settings, const QStringList& files) {
  settings.beginGroup(kRecentSection);
  for (int i = 1; i <= kRecentFileCount; ++i) {
    const QString key = QStringLiteral("File%1").arg(i);
    if (i <= files.size())
      settings.setValue(key, files[i - 1]);
    else
      settings.remove(key);
  }
  settings.endGroup();
}

QStringList WithRecentFile(QStringList files, const QString& path) {
  files.removeAll(path);
  files.prepend(path);
  while (files.size() > kRecentFileCount) files.removeLast();
  return files;
}

}  // namespace zub::ide
