#include "statements/block_translator.h"

#include "translator/line_translator.h"

namespace zub {

std::string BlockInterpr(CompilerState& state, const std::vector<SourceLine>& body) {
  std::string code;
  for (const auto& line : body) {
    state.At(line);
    code += TranslateLine(state, line.text);
  }
  return code;
}

}  // namespace zub
