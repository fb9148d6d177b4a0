// The project as the desktop environment holds it: the properties a
// compilation reads, where its executables go, and the project file the
// program came from with its pictures.
#pragma once

#include <QString>

#include "translator/project.h"
#include "translator/project_file.h"

namespace zub::ide {

struct OutputProperties {
  std::string name;  // on-calculator name; empty: made of the program's file name (DefaultCalcName)
  std::string comment = "Made with ZUB";
  bool ti89 = true;
  bool ti92p = true;
  QString outputFolder;  // empty: beside the project file, else beside the first module
};

// The project file (empty `file` when the program has none) as it was
// read or last saved: its modules and its tiles and bitmaps.
struct IdeProject {
  QString file;
  ProjectFile contents;
  bool changed = false;  // changed since it was read or last saved
};

// The output properties a project file gives.
OutputProperties PropertiesOf(const ProjectFile& project);

}  // namespace zub::ide
