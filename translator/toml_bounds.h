// Bounds on the shape of a TOML text, checked before it is parsed: the
// parser follows dotted keys and nested arrays and tables by recursion, so
// a key of thousands of parts or brackets thousands deep would exhaust the
// stack. A project file has no such thing (its keys have no dots, its
// arrays hold strings), so a text beyond these bounds is not one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zub {

inline constexpr std::size_t kMaxTomlLineBytes = 65536;
inline constexpr int kMaxTomlKeyParts = 64;  // dots outside strings on one line, plus one
inline constexpr int kMaxTomlNesting = 64;   // arrays and inline tables inside each other

struct TomlShapeProblem {
  long line = 0;  // 0: none
  std::string message;
};

// The first line that passes a bound, with what is wrong; line 0 when the
// text keeps to them. Strings and comments are skipped as TOML reads them.
TomlShapeProblem CheckTomlShape(std::string_view text);

}  // namespace zub
