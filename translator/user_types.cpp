#include "translator/user_types.h"

#include <set>

#include "translator/line_cases.h"
#include "translator/text_helpers.h"

namespace zub {

bool DependsOn(const CompilerState& state, std::string_view a, std::string_view b) {
  const auto& members = state.tables.typeMembers;
  // Types still to look into, and those already looked into: a cycle that
  // does not pass through `a` is followed once, not for ever.
  std::vector<std::string> pending{std::string(b)};
  std::set<std::string> seen{std::string(b)};
  while (!pending.empty()) {
    const std::string type = std::move(pending.back());
    pending.pop_back();
    const int first = FindTypeStart(state.tables, type);
    if (first < 0) continue;  // a basic or unknown type holds nothing
    for (std::size_t i = static_cast<std::size_t>(first); i < members.size() && members[i].owner == type;
         ++i) {
      const std::string& memberType = members[i].typeName;
      if (memberType == a) return true;
      if (seen.insert(memberType).second) pending.push_back(memberType);
    }
  }
  return false;
}

void DefineUserType(CompilerState& state, const std::string& typeName,
                    const std::vector<SourceLine>& members) {
  for (const auto& member : members) {
    state.At(member);
    Pos pos = 1;
    const std::string name = NextWord(member.text, pos);
    const std::string as = NextWord(member.text, pos);
    const std::string memberType = NextWord(member.text, pos);
    if (as != "as" || memberType.empty()) {
      state.Error("Expected word: " + Quoted("as") + "  " + member.text);
      return;
    }
    if (!AddTypeMember(state, {name, memberType, typeName})) return;
    if (DependsOn(state, typeName, memberType))
      state.Error("ERROR:Circular dependencies between types:" + typeName + " & " + memberType);
  }
}

}  // namespace zub
