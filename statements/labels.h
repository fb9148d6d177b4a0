// Generated labels: a family name followed by the next value of its counter.
#pragma once

#include <string>
#include <string_view>

#include "translator/text_helpers.h"

namespace zub {

// Increases the counter, then forms the label: NextLabel("Then", n) with n
// at 0 gives "Then1".
inline std::string NextLabel(std::string_view family, long& counter) {
  return std::string(family) + NumText(++counter);
}

}  // namespace zub
