// Constant tables of the instruction encoder: the instruction lines that have
// one fixed encoding, the AMS ROM calls it knows and the branch conditions.
#pragma once

#include <optional>
#include <string_view>

namespace zub {

// Code of a fixed movem form, given the text after "movem.".
std::optional<std::string_view> FixedMovemCode(std::string_view afterMovem);

// Code of an instruction line (without its leading TAB) that has a fixed
// encoding; the line must match exactly.
std::optional<std::string_view> FixedLineCode(std::string_view line);

// Offset (four hex digits) of a ROM routine's entry in the AMS jump table.
std::optional<std::string_view> RomCallOffset(std::string_view name);

// Hexadecimal digit of a b<cc> condition ("ne", "eq", "ge", "lt", "gt", "le").
std::optional<char> ConditionDigit(std::string_view condition);

}  // namespace zub
