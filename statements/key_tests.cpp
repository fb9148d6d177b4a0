#include "statements/conditions.h"
#include "statements/key_table.h"
#include "translator/text_helpers.h"

namespace zub {

// Selects the key's row (a 0 bit in a mask of ones, rotated into place),
// waits for the matrix, reads the columns and keeps the key's bit: Z is set
// when the key is down. Only d0 changes.
std::string KeyInterpr(CompilerState& state, const std::string& name) {
  const KeyPosition* key = FindKey(name);
  if (!key) {
    state.Error("Can't find system's boolean: " + name);
    return {};
  }
  std::string code = Instr("move.w", "#65534,d0");
  if (key->row != 0) code += Instr("rol.w", "#" + NumText(key->row) + ",d0");
  code += Instr("move.w", "d0,($600018)");
  for (int i = 0; i < 4; ++i) code += Instr("nop");
  code += Instr("move.b", "($60001B),d0");
  code += Instr("and.b", "#" + NumText(key->bit) + ",d0");
  code += Instr("tst.b", "d0");
  return code;
}

}  // namespace zub
