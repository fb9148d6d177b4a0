#include "library/builtins.h"

#include "library/builtin_catalogue.h"
#include "library/code_templates.h"
#include "translator/line_translator.h"
#include "translator/routine_headers.h"

namespace zub {

// The declarations of the catalogue (library/builtin_catalogue.cpp), fed
// to the header declarations exactly as if the program had written
// "Procedure " or "Function " before them.
void DeclareBuiltins(CompilerState& state) {
  for (const BuiltinEntry& entry : BuiltinCatalogue()) {
    if (entry.kind == BuiltinKind::Picture) continue;
    const bool function = entry.kind == BuiltinKind::Function;
    const std::string line =
        std::string(function ? "Function " : "Procedure ") + std::string(entry.prototype);
    auto& table = function ? state.tables.functions : state.tables.procedures;
    const std::size_t before = table.size();
    if (function)
      DeclareFunctionHeader(state, line, true);
    else
      DeclareProcedureHeader(state, line, true);
    if (table.size() > before) table.back().builtin = true;
  }
}

std::string BuiltinCode(CompilerState& state, std::string_view name) {
  if (name == "ClearAll") {
    // Both planes cleared, each statement through the ordinary call.
    std::string code;
    for (const char* statement : {"LightPlane", "Clear", "DarkPlane", "Clear"})
      code += TranslateLine(state, statement);
    return code;
  }
  const CodeTemplate* code = FindCodeTemplate(name);
  return code ? ExpandTemplate(state, code->lines) : std::string();
}

}  // namespace zub
