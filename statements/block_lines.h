// Reading the lines of a block: statement text, words, and the extent of a
// block statement found by counting its opening and closing keywords.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "translator/compiler_state.h"
#include "translator/text_helpers.h"

namespace zub {

using Block = std::span<const SourceLine>;

// Block statements nested deeper than this are refused with a message.
inline constexpr int kMaxBlockNesting = 100;

// The statement of a line: from its first non-blank character to a comment
// ("'" outside string literals) or the end, trailing blanks removed.
std::string StatementText(std::string_view line);

// The first word of a statement: up to its first blank outside literals.
std::string StatementWord(const SourceLine& line);

// A word of a statement, separated by blanks (blanks inside string literals
// do not separate): its 1-based start, the position after it, and its text.
struct Word {
  Pos start = 0;
  Pos end = 0;
  std::string text;
};
// The word at or after `pos`; an empty text when the line has no more.
Word NextWord(std::string_view line, Pos pos);
// The first word at or after `pos` that equals `wanted`; start past the end
// of the line when there is none.
Word FindWord(std::string_view line, Pos pos, std::string_view wanted);

// The text between two positions without the blanks around it.
std::string TrimmedSlice(std::string_view line, Pos from, Pos to);

// The rest of the line from its first non-blank character at or after pos.
std::string RestOf(std::string_view line, Pos pos);

// Index of the line that closes the statement opened at `at`: BlockDepth
// starts at 1 on the opening line, each later line whose first word is
// `opener` adds 1 and each one whose first word is `closer` subtracts 1;
// the closer that brings it to 0 closes. block.size() when none does.
std::size_t FindClosingLine(Block block, std::size_t at, std::string_view opener, std::string_view closer);

}  // namespace zub
