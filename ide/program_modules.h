// Which modules make the program that Compile builds: with a project open,
// the project's modules in its order (the text of a window that has one
// open, else its file); without one, every open module window, in the
// order they were opened. Other open windows are only files being read.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>

namespace zub::ide {

class MainWindow;
class ModuleWindow;

struct ProgramModule {
  QString name;                   // as messages name it: its file, or the window's caption
  QPointer<ModuleWindow> window;  // the window that holds its text, if one does
  QByteArray fileText;            // the file's text, when no window holds it
};

struct ProgramModules {
  QList<ProgramModule> modules;
  QString error;  // a project module that could not be read
};

ProgramModules ModulesToBuild(const MainWindow& window);

// The first line of the output window: what is compiled, e.g.
// "Program: main.zub, enemies.zub (project game.zubproj)".
QString ProgramHeading(const QList<ProgramModule>& modules, const QString& projectFile);

// The 1-based line of the first "Procedure MAIN" header of `text`, 0 when
// it has none.
int MainHeaderLine(const QByteArray& text);

}  // namespace zub::ide
