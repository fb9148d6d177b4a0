#include "translator/line_translator.h"

#include "library/builtins.h"
#include "translator/routine_headers.h"
#include "translator/stack_frame.h"
#include "translator/text_helpers.h"

namespace zub {

std::string FirstWord(std::string_view line) {
  return Slice(line, 1, FindBlank(line, 1));
}

namespace {

// "END_OF_MODULE": the module's routine ends; nothing of it stays open.
std::string EndModule(CompilerState& state) {
  state.tables.locals.clear();
  state.inProcedure = false;
  state.inFunction = false;
  return {};
}

// "Return" [value]
std::string TranslateReturn(CompilerState& state, std::string_view line) {
  if (!state.inProcedure && !state.inFunction) {
    state.Error("Return is not allowed here");
    return {};
  }
  const std::string value = From(line, SkipBlanks(line, 7));
  if (!value.empty() && state.inProcedure) {
    state.Error("A procedure can't return a value");
    return {};
  }
  if (!value.empty()) {
    state.Error("Not supported yet: returning a value");
    return {};
  }
  std::string code = LocalsCleanup(state);
  if (state.inMain) return code + BuiltinCode(state, "RestoreScreen");
  return code + Instr("rts");
}

// name [arg {"," arg}]
std::string TranslateCall(CompilerState& state, const RoutineRecord& routine, std::string_view line) {
  const std::string args = From(line, SkipBlanks(line, FindBlank(line, 1)));
  if (!args.empty() || !routine.params.empty()) {
    if (args.empty()) {
      state.Error("Wrong number of arguments");
      return {};
    }
    state.Error("Not supported yet: arguments in a call");
    return {};
  }
  if (routine.builtin) return BuiltinCode(state, routine.name.substr(0, routine.name.size() - 1));
  return Instr("bsr", routine.name.substr(0, routine.name.size() - 1));
}

}  // namespace

std::string TranslateLine(CompilerState& state, std::string_view line) {
  const std::string word = FirstWord(line);
  if (word == "END_OF_MODULE") return EndModule(state);
  if (word == "Procedure") return TranslateProcedureHeader(state, line);
  if (word == "Function") return TranslateFunctionHeader(state, line);
  if (word == "Return") return TranslateReturn(state, line);
  if (const RoutineRecord* routine = FindProcedure(state.tables, word))
    return TranslateCall(state, *routine, line);
  state.Error("Not supported yet: " + std::string(line));
  return {};
}

}  // namespace zub
