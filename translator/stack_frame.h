// Releasing the stack space of a routine's Local variables.
#pragma once

#include <string>

#include "translator/compiler_state.h"

namespace zub {

// "add.l #n,a7" freeing every Local of the table (empty when there are
// none); the table is unchanged: a Return in the middle of a body.
std::string LocalsCleanup(const CompilerState& state);
// The same code, and the local variable table is emptied: end of a routine.
std::string LocalsRelease(CompilerState& state);

}  // namespace zub
