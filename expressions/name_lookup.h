// Finding the variables and functions that the terms of an expression name.
// Names are compared ignoring case. Stack markers and the unnamed entries of
// a routine's frame (return address, String result) are never found by name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "translator/compiler_state.h"

namespace zub {

// Index of the first local variable named `name`.
std::optional<std::size_t> FindLocalVariable(const CompilerState& state, std::string_view name);
// The first global variable named `name`, or nullptr.
const VariableRecord* FindGlobalVariable(const CompilerState& state, std::string_view name);
// The type name of the variable `name` (locals first), or nullptr.
const std::string* VariableType(const CompilerState& state, std::string_view name);

// The function name of a call term: the text before its first "(", or the
// term less its last character when it has none.
std::string FunctionNameOf(std::string_view term);
// The first function named `name` whose result is a String, or nullptr.
const RoutineRecord* FindStringFunction(const CompilerState& state, std::string_view name);
// A routine's stored name without its ":".
std::string CallName(const RoutineRecord& routine);

}  // namespace zub
