// Saving a project file that a person wrote: only the values that changed
// are rewritten, where they stand, so the file keeps its comments, the
// order of its keys and its layout.
//
// A [[tile]] or [[bitmap]] of the new project that was read from the file
// (its `line` is the line of its table header there) is updated in place;
// one the project no longer holds loses its table; a new one (line 0) is
// added after the last of its kind. A key that is missing is added after
// the keys of its table; a key whose value is back to its default stays
// (the output folder, whose absence means something, goes).
#pragma once

#include <string>
#include <string_view>

#include "translator/project_file.h"

namespace zub {

// `text` changed so that it reads as `project`. When the file's text cannot
// be kept (not valid TOML, items in a new order), the result is
// ProjectFileText(project). New lines end as the file's lines do.
std::string UpdatedProjectFileText(std::string_view text, const ProjectFile& project);

// Whether two projects ask for the same program: every value compared,
// the lines the values were read from left out.
bool SameProjectContents(const ProjectFile& a, const ProjectFile& b);

}  // namespace zub
