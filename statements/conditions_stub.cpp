// Placeholder definitions until the condition translators land.
#include "statements/conditions.h"

namespace zub {

std::string CondInterpr(CompilerState& state, std::string&, const std::string&, const std::string&, int,
                        bool) {
  state.Error("Not supported yet: conditions");
  return {};
}
std::string InverseCond(const std::string& codeName) {
  return codeName;
}
std::string KeyInterpr(CompilerState& state, const std::string& name) {
  state.Error("Can't find system's boolean: " + name);
  return {};
}

}  // namespace zub
