// Machine code is handled as upper-case hexadecimal text (four digits per
// 16-bit word, most significant byte first) until the image is built; these
// helpers convert between that text, binary digit text and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

// One byte for every two digits, first digit high. "0"-"9" and "A"-"F" count
// 0 to 15, any other character (such as the "?" placeholder) counts 0; a last
// odd digit is dropped.
std::vector<std::uint8_t> HexToBytes(std::string_view hex);
void AppendHexBytes(std::string_view hex, std::vector<std::uint8_t>& out);

// One hexadecimal digit for every group of four binary digits, left to right;
// a group that is not four binary digits (a short last group, or one holding
// another character) gives nothing.
std::string BitsToHex(std::string_view bits);

// The value as 32-bit two's complement in upper-case hexadecimal, padded on
// the left with "0" and cut to its rightmost `width` digits (4 or 8).
// ValToHex(-2, 4) is "FFFE", ValToHex(12, 4) is "000C".
std::string ValToHex(long long value, int width);
// The same for a decimal text, read like a number prefix: blanks, an optional
// sign, digits; whatever follows is ignored, and a text without digits is 0.
std::string ValToHex(std::string_view decimal, int width);

// Three binary digits for "0" to "7" ("5" gives "101"); any other character
// gives the empty text.
std::string DigitToBits(char digit);

// A whole decimal number: an optional "-", then one or more digits, nothing
// else. Empty when the text is not one or does not fit in 64 bits.
std::optional<long long> ParseDecimal(std::string_view text);

}  // namespace zub
