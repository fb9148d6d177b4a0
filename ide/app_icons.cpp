#include "ide/app_icons.h"

#include <QFile>

// The resources of a static library are linked in only when asked for.
static void InitIconResources() {
  Q_INIT_RESOURCE(icons);
}

namespace zub::ide {

QIcon OwnIcon(const QString& name) {
  static const bool initialised = (InitIconResources(), true);
  (void)initialised;
  const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
  return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon AppIcon(const QString& name) {
  return QIcon::fromTheme(name, OwnIcon(name));
}

}  // namespace zub::ide
