#include "translator/user_types.h"

namespace zub {

void DefineUserType(CompilerState& state, const std::string& typeName,
                    const std::vector<SourceLine>& members) {
  (void)typeName;
  if (!members.empty()) {
    state.At(members.front());
    state.Error("Not supported yet: user-defined types");
  }
}

}  // namespace zub
