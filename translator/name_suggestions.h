// What a name that means nothing to the compiler was probably meant to be:
// the nearest keyword, procedure or function by spelling (ignoring case,
// a swap of two neighbours counting as one slip), preferring what fits the
// place; the words of other BASICs; a built-in function written without
// its brackets; a number written with leading zeros. Each helper adds at
// most one note after the message that the name caused.
#pragma once

#include <string>
#include <string_view>

#include "translator/compiler_state.h"

namespace zub {

// Edits (insert, delete, replace, swap of neighbours) between a and b,
// ignoring case.
int SpellingDistance(std::string_view a, std::string_view b);

// A note for a statement whose first word is no keyword, procedure or
// variable: the word meant there. True when one was given.
bool NoteUnknownStatementWord(CompilerState& state, std::string_view statement);

// A note for a term of an expression that names nothing ("Undeclared:").
void NoteUndeclaredTerm(CompilerState& state, const std::string& term);

}  // namespace zub
