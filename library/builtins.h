// The built-in routines: declared like user routines so that calls are
// checked by the ordinary call code, and emitted as code templates in place
// of the call instruction.
#pragma once

#include <string>
#include <string_view>

#include "translator/compiler_state.h"

namespace zub {

// Enters the built-in procedures and functions into the routine tables,
// marked built-in, before any routine of the program.
void DeclareBuiltins(CompilerState& state);

// The code that stands for a call of the built-in `name` (exact case);
// empty for a name that is not a built-in or has no template yet.
std::string BuiltinCode(CompilerState& state, std::string_view name);

}  // namespace zub
