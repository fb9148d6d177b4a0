// Releasing the stack space of a routine's Local variables.
#pragma once

#include <cstddef>
#include <string>

#include "translator/compiler_state.h"

namespace zub {

// "add.l #n,a7" freeing every Local of the table (empty when there are
// none); the table is unchanged: a Return in the middle of a body.
std::string LocalsCleanup(const CompilerState& state);
// The same code, and the local variable table is emptied: end of a routine.
std::string LocalsRelease(CompilerState& state);

}  // namespace zub

namespace zub {

// Generated code pushed `size` bytes: record them so that the stack-relative
// addresses of locals stay right. Returns false (message reported) when the
// local variable table is full.
bool PushMarker(CompilerState& state, std::string name, int size);
// The code popped what the last `count` markers stand for.
void PopMarkers(CompilerState& state, int count = 1);
// Byte offset from a7 of local table entry `index`: the sum of the sizes of
// the entries after it.
long LocalOffset(const CompilerState& state, std::size_t index);

}  // namespace zub
