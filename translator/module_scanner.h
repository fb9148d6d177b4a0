// Module scanning: joins the modules into one source, registers every
// routine and type in a first pass, and translates the routines in a second
// pass, laying the program out with the main procedure first.
#pragma once

#include <vector>

#include "translator/compiler_state.h"
#include "translator/module_source.h"

namespace zub {

// The source lines of all modules, each module closed by "END_OF_MODULE".
// Leading blanks, trailing blanks and comments are removed; empty lines are
// dropped; each line keeps its module name and line number.
std::vector<SourceLine> GatherSource(ModuleSource& modules);

// Appends the program's code to state.asmListing.
void ScanModules(CompilerState& state, const std::vector<SourceLine>& source);

}  // namespace zub
