#include "ide/module_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "translator/input_file.h"
#include "translator/source_limits.h"

namespace zub::ide {

bool ReadModuleFile(const QString& path, QByteArray& text, QString& error) {
  // Only a regular file is read: a pipe would hold the window up for ever.
  InputFile file = ReadInputFile(path.toStdString(), kMaxModuleBytes);
  switch (file.problem) {
    case InputProblem::kNone:
      break;
    case InputProblem::kMissing:
      error = QStringLiteral("Cannot open %1: there is no such file").arg(path);
      return false;
    case InputProblem::kFolder:
      error = QStringLiteral("Cannot open %1: it is a folder").arg(path);
      return false;
    case InputProblem::kNotRegular:
      error =
          QStringLiteral("Cannot open %1: it is %2, not a file").arg(path, QString::fromStdString(file.kind));
      return false;
    case InputProblem::kUnreadable:
      error = QStringLiteral("Cannot read %1: %2").arg(path, QString::fromStdString(file.cause));
      return false;
    case InputProblem::kTooLarge:
      error = QStringLiteral("Cannot open %1: it is larger than %2 MB, more than any module can be")
                  .arg(path)
                  .arg(kMaxModuleBytes >> 20);
      return false;
  }
  QByteArray bytes(file.bytes.data(), static_cast<qsizetype>(file.bytes.size()));
  if (bytes.contains('\0')) {
    error = QStringLiteral("Cannot open %1: it is not a text file (it holds a zero byte)").arg(path);
    return false;
  }
  text = std::move(bytes);
  return true;
}

bool WriteModuleFile(const QString& path, const QByteArray& text, QString& error) {
  if (QFileInfo(path).isDir()) {
    error = QStringLiteral("Cannot save %1: it is a folder").arg(path);
    return false;
  }
  // A device or a pipe is not replaced by a file.
  if (const std::string kind = SpecialFileKind(path.toStdString()); !kind.empty()) {
    error = QStringLiteral("Cannot save %1: it is %2, not a file").arg(path, QString::fromStdString(kind));
    return false;
  }
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    error = QStringLiteral("Cannot save %1: %2").arg(path, file.errorString());
    return false;
  }
  if (file.write(text) != text.size() || !file.commit()) {
    error = QStringLiteral("Cannot save %1: %2").arg(path, file.errorString());
    file.cancelWriting();
    return false;
  }
  return true;
}

}  // namespace zub::ide
