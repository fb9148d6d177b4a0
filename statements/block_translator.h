// Translates the body of a routine: block statements and the simple lines
// between them.
#pragma once

#include <string>
#include <vector>

#include "translator/compiler_state.h"

namespace zub {

std::string BlockInterpr(CompilerState& state, const std::vector<SourceLine>& body);

}  // namespace zub
