#include "statements/key_table.h"

namespace zub {

namespace {

constexpr KeyPosition kKeys[] = {
    {"KEY89_UP", 0, 1},      {"KEY89_LEFT", 0, 2},   {"KEY89_DOWN", 0, 4},     {"KEY89_RIGHT", 0, 8},
    {"KEY89_2ND", 0, 16},    {"KEY89_SHIFT", 0, 32}, {"KEY89_DIAMOND", 0, 64}, {"KEY89_ALPHA", 0, 128},
    {"KEY89_ENTER", 1, 1},   {"KEY89_CLEAR", 1, 64}, {"KEY89_ESC", 6, 1},      {"KEY92_2ND", 0, 1},
    {"KEY92_DIAMOND", 0, 2}, {"KEY92_SHIFT", 0, 4},  {"KEY92_HAND", 0, 8},     {"KEY92_LEFT", 0, 16},
    {"KEY92_UP", 0, 32},     {"KEY92_RIGHT", 0, 64}, {"KEY92_DOWN", 0, 128},   {"KEY92_ESC", 8, 64},
    {"KEY92_ENTER2", 6, 64},
};

}  // namespace

std::span<const KeyPosition> KeyTable() {
  return kKeys;
}

const KeyPosition* FindKey(std::string_view name) {
  for (const KeyPosition& key : kKeys)
    if (key.name == name) return &key;
  return nullptr;
}

}  // namespace zub
