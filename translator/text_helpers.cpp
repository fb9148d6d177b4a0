/*
 * Scans source lines by 1-based position and builds the lines of generated code. Slicing clamps
 * out-of-range positions rather than failing, each search reports a miss as the text length plus
 * 1, and the literal-aware searches share one walker that toggles at every double quote.
 */
#include "translator/text_helpers.h"

#include <algorithm>
#include <cctype>

namespace zub {

// Both ends are clamped before slicing: Slice("abc", 0, 9) becomes from 1 to 4 and gives "abc",
// while an empty or reversed range gives an empty string.
std::string Slice(std::string_view text, Pos from, Pos to) {
  const Pos size = static_cast<Pos>(text.size());
  from = std::max<Pos>(from, 1);
  to = std::min<Pos>(to, size + 1);
  if (to <= from) return {};
  return std::string(text.substr(from - 1, to - from));
}

std::string From(std::string_view text, Pos from) {
  return Slice(text, from, NotFound(text));
}

Pos SkipBlanks(std::string_view text, Pos start) {
  Pos pos = std::max<Pos>(start, 1);
  while (pos <= static_cast<Pos>(text.size()) && (text[pos - 1] == ' ' || text[pos - 1] == TAB)) ++pos;
  // The min keeps a start past the end from returning more than the not-found position.
  return std::min(pos, NotFound(text));
}

// Walks from start, toggling the literal state at each double quote, and
// returns the first position outside a literal whose character is in stops.
static Pos FindOutsideLiteral(std::string_view text, Pos start, std::string_view stops) {
  bool inLiteral = false;
  for (Pos pos = std::max<Pos>(start, 1); pos <= static_cast<Pos>(text.size()); ++pos) {
    const char c = text[pos - 1];
    // Toggling before the test means a closing quote is tested as outside the literal, but no stop
    // set holds a quote, so a quote is never returned.
    if (c == Q) inLiteral = !inLiteral;
    if (!inLiteral && stops.find(c) != std::string_view::npos) return pos;
  }
  return NotFound(text);
}

Pos FindBlank(std::string_view text, Pos start) {
  return FindOutsideLiteral(text, start, " \t");
}
Pos FindWordEnd(std::string_view text, Pos start) {
  return FindOutsideLiteral(text, start, " \t(");
}
Pos FindArgEnd(std::string_view text, Pos start) {
  return FindOutsideLiteral(text, start, " \t,)");
}
Pos FindAmpersand(std::string_view text, Pos start) {
  return FindOutsideLiteral(text, start, "&");
}

Pos FindCloseParen(std::string_view text, Pos start) {
  long depth = 0;
  bool inLiteral = false;
  for (Pos pos = std::max<Pos>(start, 1); pos <= static_cast<Pos>(text.size()); ++pos) {
    const char c = text[pos - 1];
    if (!inLiteral) {
      if (c == '(') ++depth;
      if (c == ')') --depth;
    }
    if (c == Q) inLiteral = !inLiteral;
    // Depth starts at 0, so the first unmatched ")" takes it to -1. In "a(b)c) x" from 1, the "("
    // at 2 and ")" at 4 cancel and 6 is returned.
    if (depth == -1) return pos;
  }
  return NotFound(text);
}

// The sign is dropped: NumText(-12) gives "12".
std::string NumText(long value) {
  return std::to_string(value < 0 ? -value : value);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string Instr(std::string_view mnemonic, std::string_view operands) {
  std::string line;
  line += TAB;
  line += mnemonic;
  line += TAB;
  line += operands;
  line += CRLF;
  return line;
}

std::string Instr(std::string_view mnemonic) {
  std::string line;
  line += TAB;
  line += mnemonic;
  line += CRLF;
  return line;
}

std::string LabelLine(std::string_view name) {
  std::string line(name);
  line += ':';
  line += CRLF;
  return line;
}

}  // namespace zub
