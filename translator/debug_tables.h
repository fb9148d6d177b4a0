// What a debugger needs beyond the source lines: the routines with their
// frames, the Publics, the user types. Made from the compilation's tables
// and the assembled labels, and added to the program's source map.
#pragma once

#include <vector>

#include "assembler/assembler.h"
#include "assembler/source_map.h"
#include "translator/compiler_state.h"

namespace zub {

// Adds routines, Publics and user types to `map`, whose modules, entries
// and calls the assembler made.
void AddDebugTables(const CompilerState& state, const std::vector<Label>& labels, SourceMap& map);

}  // namespace zub
