/*
 * Scans TOML text once with a small state machine that tracks code, comment or one of four string
 * kinds, and returns the first line that breaks a bound. Line length is checked at each newline
 * and again at the end for a last line without one. Dots are counted per line, bracket depth
 * across lines.
 */
#include "translator/toml_bounds.h"

namespace zub {

namespace {

TomlShapeProblem LongLine(long line) {
  return {line, "a line longer than " + std::to_string(kMaxTomlLineBytes) +
                    " characters: no line of a project file is that long"};
}

}  // namespace

// TOML text, as far as the bounds need it: "#" starts a comment up to the
// line end; strings are "...", '...', """...""" and '''...''' (a backslash
// escapes the next character in the first and third); outside strings and
// comments, "." joins key parts and "[" "{" open what "]" "}" close.
TomlShapeProblem CheckTomlShape(std::string_view text) {
  enum class In { kCode, kComment, kBasic, kLiteral, kMultiBasic, kMultiLiteral };
  In in = In::kCode;
  long line = 1;
  std::size_t lineStart = 0;
  int dots = 0;
  int depth = 0;
  auto at = [&](std::size_t i, std::string_view s) { return text.substr(i, s.size()) == s; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      // The length excludes the newline, and the check runs before line advances, so the message
      // names the long line.
      if (i - lineStart > kMaxTomlLineBytes) return LongLine(line);
      ++line;
      lineStart = i + 1;
      dots = 0;
      // Single-line strings and comments end at a newline, while multi-line strings carry on.
      if (in == In::kComment || in == In::kBasic || in == In::kLiteral) in = In::kCode;
      continue;
    }
    switch (in) {
      case In::kComment:
        break;
      case In::kBasic:
        // Skipping the escaped character keeps \" from closing the string.
        if (c == '\\')
          ++i;
        else if (c == '"')
          in = In::kCode;
        break;
      case In::kLiteral:
        if (c == '\'') in = In::kCode;
        break;
      case In::kMultiBasic:
        // A backslash before a newline is not skipped, so that newline is still counted as a line.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] != '\n')
          ++i;
        else if (at(i, "\"\"\"")) {
          in = In::kCode;
          i += 2;
        }
        break;
      case In::kMultiLiteral:
        if (at(i, "'''")) {
          in = In::kCode;
          i += 2;
        }
        break;
      case In::kCode:
        if (c == '#') {
          in = In::kComment;
        } else if (at(i, "\"\"\"")) {
          in = In::kMultiBasic;
          i += 2;
        } else if (at(i, "'''")) {
          in = In::kMultiLiteral;
          i += 2;
        } else if (c == '"') {
          in = In::kBasic;
        } else if (c == '\'') {
          in = In::kLiteral;
        } else if (c == '.') {
          // Pre-increment: the 64th dot on a line would make 65 parts and is refused.
          if (++dots >= kMaxTomlKeyParts)
            return {line, "a key of more than " + std::to_string(kMaxTomlKeyParts) +
                              " dotted parts: no key of a project file has that many"};
        } else if (c == '[' || c == '{') {
          // The 65th bracket open at once is refused.
          if (++depth > kMaxTomlNesting)
            return {line, "brackets nested more than " + std::to_string(kMaxTomlNesting) +
                              " deep: no value of a project file is"};
        } else if ((c == ']' || c == '}') && depth > 0) {
          // The guard ignores a stray closer, so depth never goes below zero.
          --depth;
        }
        break;
    }
  }
  if (text.size() - lineStart > kMaxTomlLineBytes) return LongLine(line);
  return {};
}

}  // namespace zub
