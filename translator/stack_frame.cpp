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

namespace zub {

bool PushMarker(CompilerState& state, std::string name, int size) {
  return AddLocal(state, {std::move(name), size, "system", false, false});
}

void PopMarkers(CompilerState& state, int count) {
  auto& locals = state.tables.locals;
  for (int i = 0; i < count && !locals.empty(); ++i) locals.pop_back();
}

long LocalOffset(const CompilerState& state, std::size_t index) {
  long offset = 0;
  const auto& locals = state.tables.locals;
  for (std::size_t i = index + 1; i < locals.size(); ++i) offset += locals[i].size;
  return offset;
}

}  // namespace zub
