#include "assembler/asm_state.h"

namespace zub {

void DefineLabel(AsmState& state, std::string_view name, int address) {
  state.labels.push_back({std::string(name), address});
  state.firstDefinition.try_emplace(std::string(name), static_cast<int>(state.labels.size()) - 1);
}

const Label* FindSymbol(const AsmState& state, std::string_view name) {
  auto it = state.firstDefinition.find(name);
  return it == state.firstDefinition.end() ? nullptr : &state.labels[static_cast<std::size_t>(it->second)];
}

void AddRelocation(AsmState& state, int target, int field, std::string_view line) {
  if (static_cast<int>(state.relocations.size()) >= kMaxRelocations) {
    if (!state.relocationTableFull)
      ReportError(state, "Too many relocations (the limit is " + std::to_string(kMaxRelocations) +
                             " absolute label addresses): " + std::string(line));
    state.relocationTableFull = true;
    return;
  }
  state.relocations.push_back({target, field});
}

void ReportError(AsmState& state, const std::string& text) {
  if (state.silent) return;
  state.log.error(text);
  ++state.errorCount;
}

}  // namespace zub
