// User-defined types: a "Type" block's members enter the type member table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translator/compiler_state.h"

namespace zub {

// member lines: name blanks "as" blanks type
// Each member is recorded (name, type, owner) in source order; a member
// that makes the type contain itself is reported.
void DefineUserType(CompilerState& state, const std::string& typeName,
                    const std::vector<SourceLine>& members);

// Whether type `b` contains type `a`, directly or through the members of
// its member types. Only the first block of members owned by a type name
// counts. Ends on every table, circular ones included.
bool DependsOn(const CompilerState& state, std::string_view a, std::string_view b);

}  // namespace zub
