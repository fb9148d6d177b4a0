// The keys a program can test: where each sits in the keyboard matrix of
// its calculator model.
#pragma once

#include <span>
#include <string_view>

namespace zub {

struct KeyPosition {
  std::string_view name;  // "KEY89_..." (TI-89) or "KEY92_..." (TI-92 Plus)
  int row;                // selected by a 0 bit in the mask written to $600018
  int bit;                // column mask read from $60001B; 0 while the key is down
};

std::span<const KeyPosition> KeyTable();

// The entry named exactly `name`, or nullptr.
const KeyPosition* FindKey(std::string_view name);

}  // namespace zub
