#include "translator/debug_tables.h"

#include <algorithm>
#include <optional>

namespace zub {

namespace {

constexpr int kMaxTypeNesting = 16;

std::optional<int> LabelAddress(const std::vector<Label>& labels, std::string_view name) {
  for (const Label& label : labels)
    if (label.name == name) return label.address;
  return std::nullopt;
}

// Bytes of a value of type `type` as a Public lays it out; 0 for an
// unknown or circular type.
long TypeSize(const std::vector<TypeMember>& members, const std::string& type, int nesting = 0) {
  if (type == "Integer") return 2;
  if (type == "Long") return 4;
  if (type == "String") return 50;
  if (nesting >= kMaxTypeNesting) return 0;
  long size = 0;
  bool found = false;
  for (const TypeMember& m : members) {
    if (m.owner != type) {
      if (found) break;  // only the first block of a type name counts
      continue;
    }
    found = true;
    size += TypeSize(members, m.typeName, nesting + 1);
  }
  return size;
}

std::vector<SourceMap::UserType> UserTypes(const std::vector<TypeMember>& members) {
  std::vector<SourceMap::UserType> types;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const std::string& owner = members[i].owner;
    if (i > 0 && members[i - 1].owner == owner) continue;
    if (std::any_of(types.begin(), types.end(), [&](const auto& t) { return t.name == owner; })) continue;
    SourceMap::UserType type{owner, {}};
    long offset = 0;
    for (std::size_t j = i; j < members.size() && members[j].owner == owner; ++j) {
      type.members.push_back({members[j].name, members[j].typeName, offset});
      offset += TypeSize(members, members[j].typeName);
    }
    types.push_back(std::move(type));
  }
  return types;
}

// The parameters and Locals of a routine's frame, with their offsets from
// the frame base: the stack pointer at its first line, where the return
// address lies (the caller's arguments above it, the Locals below).
void FrameVariables(const std::vector<VariableRecord>& frame, SourceMap::Routine& routine) {
  std::size_t bsr = frame.size();
  for (std::size_t i = 0; i < frame.size(); ++i)
    if (frame[i].typeName == "bsr" && !frame[i].frame) bsr = i;
  const bool hasReturn = bsr < frame.size();
  if (hasReturn) {
    for (std::size_t j = 0; j < bsr; ++j) {
      long offset = 0;
      for (std::size_t i = j + 1; i <= bsr; ++i) offset += frame[i].size;
      if (frame[j].typeName == "@res" || frame[j].name.empty()) continue;
      routine.params.push_back({frame[j].name, frame[j].typeName, offset});
    }
    std::reverse(routine.params.begin(), routine.params.end());  // first declared first
  }
  long below = 0;
  for (std::size_t i = hasReturn ? bsr + 1 : 0; i < frame.size(); ++i) {
    below += frame[i].size;
    if (frame[i].name.empty() || frame[i].typeName == "system") continue;
    routine.locals.push_back({frame[i].name, frame[i].typeName, -below});
  }
}

}  // namespace

void AddDebugTables(const CompilerState& state, const std::vector<Label>& labels, SourceMap& map) {
  map.types = UserTypes(state.tables.typeMembers);

  const auto& globals = state.tables.globals;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    std::optional<int> address = LabelAddress(labels, globals[i].name);
    // A record has no storage of its own: it starts with its first member.
    for (std::size_t j = i + 1; !address && globals[i].size == 0 && j < globals.size(); ++j)
      if (globals[j].size > 0) address = LabelAddress(labels, globals[j].name);
    if (!address || *address < 0 || std::uint32_t(*address) >= map.imageSize) continue;
    map.publics.push_back({globals[i].name, globals[i].typeName, *address});
  }

  const std::uint32_t codeEnd = map.entries.empty() ? 0 : map.entries.back().offset;
  for (const RoutineFrame& frame : state.routineFrames) {
    const std::optional<int> start = LabelAddress(labels, frame.label);
    const int module = map.moduleIndex(frame.module);
    if (!start || *start < 0 || std::uint32_t(*start) > codeEnd || module < 0) continue;
    SourceMap::Routine routine;
    routine.name = frame.label == "_main" ? "MAIN" : frame.label;
    routine.module = module;
    routine.firstLine = frame.firstLine;
    routine.lastLine = std::max(frame.lastLine, frame.firstLine);
    routine.start = std::uint32_t(*start);
    FrameVariables(frame.frame, routine);
    map.routines.push_back(std::move(routine));
  }
  std::sort(map.routines.begin(), map.routines.end(),
            [](const auto& a, const auto& b) { return a.start < b.start; });
  for (std::size_t i = 0; i < map.routines.size(); ++i)
    map.routines[i].end = i + 1 < map.routines.size() ? map.routines[i + 1].start : codeEnd;
}

}  // namespace zub
