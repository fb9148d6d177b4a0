// Translates the body of a routine: block statements (If, Do, For) and the
// simple lines between them, which go to the line translator.
#pragma once

#include <string>
#include <vector>

#include "translator/compiler_state.h"

namespace zub {

// The code of all lines of the block in source order; empty, with the
// error flag set, after a fatal error of the block structure. Each line
// carries its module and line number so that messages point at it.
std::string BlockInterpr(CompilerState& state, const std::vector<SourceLine>& block);

}  // namespace zub
