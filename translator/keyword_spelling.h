// Keywords are matched with their exact capitals; a keyword written in
// another case at the start of a line, or the main procedure named "main:",
// is the commonest slip, and gets a warning that names the right spelling.
#pragma once

#include <vector>

#include "translator/compiler_state.h"

namespace zub {

// One warning per line at most, for every line of the source; the lines
// inside a Type block are member names, of which only a misspelled closing
// "EndType" is reported. Reads the routine tables: a procedure whose name
// looks like a keyword is called, not misspelled.
void WarnMisspelledKeywords(CompilerState& state, const std::vector<SourceLine>& source);

}  // namespace zub
