/*
 * Gathers the modules that a build compiles, and supplies the heading shown for that program and
 * the line of its MAIN header. With no project, the program is every open module window. With a
 * project, it is the project's module list in order, each taken from its open window when there is
 * one, or else read from disk.
 */
#include "ide/program_modules.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "ide/editor_modules.h"
#include "ide/main_window.h"
#include "ide/module_file.h"
#include "ide/module_window.h"

namespace zub::ide {

ProgramModules ModulesToBuild(const MainWindow& window) {
  ProgramModules program;
  const QString projectFile = window.projectFile();
  // With no project file, nothing is read from disk.
  if (projectFile.isEmpty()) {
    for (ModuleWindow* module : window.moduleWindows())
      program.modules.append({ModuleName(*module), module, {}});
    return program;
  }
  for (const std::string& module : window.project().contents.modules) {
    const QString path =
        QFileInfo(QString::fromStdString(
                      ProjectRelativePath(projectFile.toStdString(), module).lexically_normal().string()))
            .absoluteFilePath();
    // An open window takes precedence over the file, so unsaved edits are compiled.
    if (ModuleWindow* open = window.findModuleWindow(path)) {
      program.modules.append({ModuleName(*open), open, {}});
      continue;
    }
    ProgramModule fromFile{path, nullptr, {}};
    // The first unreadable file stops the gathering, and the modules read so far return with
    // program.error as ReadModuleFile left it.
    if (!ReadModuleFile(path, fromFile.fileText, program.error)) return program;
    program.modules.append(fromFile);
  }
  return program;
}

QString ProgramHeading(const QList<ProgramModule>& modules, const QString& projectFile) {
  QStringList names;
  for (const ProgramModule& module : modules) names.append(QFileInfo(module.name).fileName());
  QString heading =
      QStringLiteral("Program: %1").arg(names.isEmpty() ? QStringLiteral("no module") : names.join(", "));
  if (!projectFile.isEmpty())
    heading += QStringLiteral(" (project %1)").arg(QFileInfo(projectFile).fileName());
  return heading;
}

// The header as the compiler knows it: "Procedure MAIN", then ":", "(" or
// the end of the line.
int MainHeaderLine(const QByteArray& text) {
  // Matches case-sensitively, allowing leading spaces and tabs. "Procedure MAINLOOP" does not
  // match, since MAIN must be followed by ":", "(" or the end of the line. The result is 1-based,
  // or 0 when no line matches.
  static const QRegularExpression header(QStringLiteral("^[ \\t]*Procedure[ \\t]+MAIN[ \\t]*(:|\\(|$)"));
  const QList<QByteArray> lines = text.split('\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    QByteArray line = lines[i];
    if (line.endsWith('\r')) line.chop(1);
    if (header.match(QString::fromLatin1(line)).hasMatch()) return static_cast<int>(i) + 1;
  }
  return 0;
}

}  // namespace zub::ide
