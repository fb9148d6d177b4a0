// The code templates of the built-in routines, kept as data: each line is
// an instruction (written without its leading TAB) or a label line (the
// label and ":"). Label numbers are placeholders filled in at each use, so
// that every use of a template gets labels of its own:
//   "~L0", "~L1", ...  fresh numbers of the loop counter ("_sysloop", "_sysLoop")
//   "~E0", "~E1", ...  fresh numbers of the etq counter ("_sysMultEtq")
//   "~N0"              a fresh number of the library counter ("nomem")
// An empty line stays an empty line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translator/compiler_state.h"

namespace zub {

struct CodeTemplate {
  std::string_view name;
  std::vector<std::string_view> lines;
};

// The template of the built-in `name` (exact case), or nullptr.
const CodeTemplate* FindCodeTemplate(std::string_view name);

// The lines as code text, placeholders replaced by fresh label numbers.
std::string ExpandTemplate(CompilerState& state, const std::vector<std::string_view>& lines);

}  // namespace zub
