// Scanning helpers shared by every translator, and the line shapes of
// generated code.
//
// Positions are 1-based. A search that finds nothing returns the length of
// the text plus 1. Operations that respect string literals start outside a
// literal and toggle the state at every double quote before testing the
// character for a stop.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zub {

using Pos = std::ptrdiff_t;

inline constexpr std::string_view CRLF = "\r\n";
inline constexpr char TAB = '\t';
inline constexpr char Q = '"';

// Character at 1-based position, or '\0' outside the text.
inline char CharAt(std::string_view text, Pos pos) {
  return pos >= 1 && pos <= static_cast<Pos>(text.size()) ? text[pos - 1] : '\0';
}
// Text from 1-based position `from` up to (not including) `to`.
std::string Slice(std::string_view text, Pos from, Pos to);
// Text from 1-based position `from` to the end.
std::string From(std::string_view text, Pos from);
inline Pos NotFound(std::string_view text) {
  return static_cast<Pos>(text.size()) + 1;
}

// First position at or after start that is neither space nor TAB.
Pos SkipBlanks(std::string_view text, Pos start);
// First space or TAB outside string literals.
Pos FindBlank(std::string_view text, Pos start);
// First space, TAB or "(" outside string literals.
Pos FindWordEnd(std::string_view text, Pos start);
// First space, TAB, "," or ")" outside string literals.
Pos FindArgEnd(std::string_view text, Pos start);
// First "&" outside string literals.
Pos FindAmpersand(std::string_view text, Pos start);
// The ")" that closes the nesting level at start: called just after "(",
// the matching ")". Parentheses inside string literals do not count.
Pos FindCloseParen(std::string_view text, Pos start);
// Decimal digits of a value of 0 or more.
std::string NumText(long value);

// Lower-case copy (ASCII), for case-insensitive name comparisons.
std::string Lower(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

// Code line shapes: TAB mnemonic TAB operands CRLF, TAB mnemonic CRLF,
// label ":" CRLF.
std::string Instr(std::string_view mnemonic, std::string_view operands);
std::string Instr(std::string_view mnemonic);
std::string LabelLine(std::string_view name);

}  // namespace zub
