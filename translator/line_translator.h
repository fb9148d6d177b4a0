// Translates one simple source line (not a block statement) to code text:
// routine headers, the end of a module, Return, procedure calls.
#pragma once

#include <string>
#include <string_view>

#include "translator/compiler_state.h"

namespace zub {

// The first word of a line: up to its first blank outside string literals.
std::string FirstWord(std::string_view line);

std::string TranslateLine(CompilerState& state, std::string_view line);

}  // namespace zub
