#include "ide/calc_name.h"

#include <QFileInfo>

#include "assembler/executable.h"

namespace zub::ide {

QString DefaultCalcName(const QString& fileName) {
  const QString base = QFileInfo(fileName).completeBaseName();
  QString name;
  for (const QChar c : base) {
    if (c.unicode() >= 128) continue;
    const bool letter = c.isLetter();
    if (name.isEmpty() && !letter) continue;
    if (letter || c.isDigit() || c == '_') name += c.toLower();
    if (name.size() == 8) break;
  }
  return ValidCalcName(name) ? name : QStringLiteral("myprojct");
}

bool ValidCalcName(const QString& name) {
  return IsValidCalcName(name.toStdString());
}

}  // namespace zub::ide
