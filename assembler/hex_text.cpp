/*
 * Converts between hexadecimal text, binary digit text, decimal text and numbers for an encoder
 * that keeps machine code as upper-case hex text until bytes are needed. Every function here
 * except ParseDecimal reads its input leniently: stray characters count as zero or are skipped, so
 * none of them fails.
 */
#include "assembler/hex_text.h"

#include <charconv>

namespace zub {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Lower-case letters fall through to 0 just as "?" does, so "ff" decodes to a zero byte.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

void AppendHexBytes(std::string_view hex, std::vector<std::uint8_t>& out) {
  // The loop stops once fewer than two digits remain, so "ABC" appends only 0xAB.
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<std::uint8_t>(HexDigitValue(hex[i]) * 16 + HexDigitValue(hex[i + 1])));
}

std::vector<std::uint8_t> HexToBytes(std::string_view hex) {
  std::vector<std::uint8_t> out;
  out.reserve(hex.size() / 2);
  AppendHexBytes(hex, out);
  return out;
}

std::string BitsToHex(std::string_view bits) {
  std::string out;
  for (std::size_t i = 0; i + 4 <= bits.size(); i += 4) {
    int value = 0;
    bool binary = true;
    for (std::size_t k = i; k < i + 4; ++k) {
      if (bits[k] != '0' && bits[k] != '1') binary = false;
      value = value * 2 + (bits[k] == '1');
    }
    // A group holding any character other than 0 or 1 is skipped entirely: "1010x001" gives "A".
    if (binary) out += kHexDigits[value];
  }
  return out;
}

std::string ValToHex(long long value, int width) {
  // The cast keeps the low 32 bits in two's complement, so -2 becomes 0xFFFFFFFE, whose last four
  // digits are "FFFE".
  auto bits = static_cast<std::uint32_t>(value);
  std::string out(static_cast<std::size_t>(width), '0');
  // The loop stops as soon as the remaining bits are zero, which leaves the pre-filled "0" digits
  // in place; any bits beyond `width` digits are dropped.
  for (int i = width - 1; i >= 0 && bits != 0; --i, bits >>= 4)
    out[static_cast<std::size_t>(i)] = kHexDigits[bits & 15];
  return out;
}

std::string ValToHex(std::string_view decimal, int width) {
  std::size_t i = decimal.find_first_not_of(" \t");
  if (i == std::string_view::npos) return ValToHex(0LL, width);
  bool negative = false;
  if (decimal[i] == '-' || decimal[i] == '+') negative = decimal[i++] == '-';
  unsigned long long value = 0;
  for (; i < decimal.size() && decimal[i] >= '0' && decimal[i] <= '9'; ++i)
    value = value * 10 + static_cast<unsigned>(decimal[i] - '0');  // wraps like the 32-bit cut does
  // 0 - value negates in unsigned arithmetic, so "-5" becomes 2^64-5, and the 32-bit cut turns
  // that into FFFFFFFB.
  return ValToHex(static_cast<long long>(negative ? 0 - value : value), width);
}

std::string DigitToBits(char digit) {
  if (digit < '0' || digit > '7') return {};
  int v = digit - '0';
  return {static_cast<char>('0' + (v >> 2 & 1)), static_cast<char>('0' + (v >> 1 & 1)),
          static_cast<char>('0' + (v & 1))};
}

std::optional<long long> ParseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // from_chars would accept the "-" itself but not "+", blanks or a lone sign. This check rejects
  // "-" and "-x", and the end check below rejects trailing text such as "12a". A value that
  // overflows gives result_out_of_range.
  std::size_t start = text[0] == '-' ? 1 : 0;
  if (start == text.size() || text[start] < '0' || text[start] > '9') return std::nullopt;
  long long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace zub
