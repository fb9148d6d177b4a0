#include "translator/stack_frame.h"

#include "translator/text_helpers.h"

namespace zub {

std::string LocalsCleanup(const CompilerState& state) {
  long sum = 0;
  for (auto it = state.tables.locals.rbegin(); it != state.tables.locals.rend(); ++it)
    if (it->frame) sum += it->size;
  if (sum < 1) return {};
  return Instr("add.l", "#" + NumText(sum) + ",a7");
}

std::string LocalsRelease(CompilerState& state) {
  std::string code = LocalsCleanup(state);
  state.tables.locals.clear();
  return code;
}

}  // namespace zub
