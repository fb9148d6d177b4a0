// User-defined types: a "Type" block's members enter the type member table.
#pragma once

#include <string>
#include <vector>

#include "translator/compiler_state.h"

namespace zub {

void DefineUserType(CompilerState& state, const std::string& typeName,
                    const std::vector<SourceLine>& members);

}  // namespace zub
