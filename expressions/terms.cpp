// The operands of Integer and Long expressions that are neither literals nor
// parenthesised: variables, which become addressing operands ("trm:" and the
// operand), and function calls, whose code leaves the result in d0.
#include "expressions/call_arguments.h"
#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "expressions/translation.h"
#include "translator/name_suggestions.h"
#include "translator/stack_frame.h"

namespace zub {

namespace {

// call = name "(" [argument {"," argument}] ")"
// String parameters get a 50-byte buffer each; d1 and d2 are saved (words
// in an Integer expression, longs in a Long one); the arguments are pushed
// from the last to the first; the call; then the arguments, the saved
// registers and the buffers are released.
Translation FunctionCall(CompilerState& state, const std::string& term, const std::string& typeName, int size,
                         int depth) {
  const RoutineRecord* found = FindFunction(state.tables, FunctionNameOf(term));
  if (!found) {
    state.Error("Undeclared:" + term);
    // A literal in double quotes is no name: it is the wrong type here.
    if (!term.empty() && term.front() == Q)
      state.Note((typeName == "Integer" ? "an Integer" : "a " + typeName) + " is expected here, and " + term +
                 " is a String");
    NoteUndeclaredTerm(state, term);
    return Failed();
  }
  const RoutineRecord& function = *found;
  if (function.rejected) return Failed();  // its header was reported
  // A String function writes its text through a destination that only a
  // String expression provides.
  if (function.resultSize != size || function.resultType == "String") {
    state.Error("Type mismatch: the function returns " + function.resultType + " value.");
    return Failed();
  }
  MarkerScope scope(state);
  std::string code;
  const int buffers = function.stringParams;
  if (!ReserveStringBuffers(state, function, code)) return Failed();
  code += CRLF;
  const std::string save = size == 2 ? "move.w" : "move.l";
  code += Instr(save, "d1,-(a7)");
  code += Instr(save, "d2,-(a7)");
  if (!PushMarker(state, "_sys", 2 * size)) return Failed();
  std::vector<std::string> args;
  if (!CallArguments(state, term, function, args)) return Failed();
  long bytes = 0;
  if (!PushArguments(state, args, function, depth + 1, code, bytes)) return Failed();
  if (!AppendCall(state, function, code)) return Failed();
  if (bytes > 0) code += Instr("add.l", "#" + NumText(bytes) + ",a7");
  PopMarkers(state, static_cast<int>(args.size()));
  code += Instr(save, "(a7)+,d2");
  code += Instr(save, "(a7)+,d1");
  PopMarkers(state);
  if (buffers > 0) code += Instr("add.l", "#" + NumText(50L * buffers) + ",a7");
  PopMarkers(state, buffers);
  return {code, true};
}

}  // namespace

// term = variable | call
Translation TermeRecognizeNested(CompilerState& state, const std::string& term, const std::string& typeName,
                                 int size, int depth) {
  if (!EnterNested(state, depth)) return Failed();
  if (const auto index = FindLocalVariable(state, term)) {
    const VariableRecord& local = state.tables.locals[*index];
    if (local.size != size) {
      state.Error("Type mismatch:" + term + " is declared as " + local.typeName);
      return Failed();
    }
    if (local.typeName != typeName)
      state.Warning("Warning: same length but different types: " + term + " (" + local.typeName +
                    ") expected as:" + typeName);
    return {"trm:" + NumText(LocalOffset(state, *index)) + "(a7)", true};
  }
  if (const VariableRecord* global = FindGlobalVariable(state, term)) {
    if (global->size != size) {
      state.Error("Type mismatch:" + term);
      return Failed();
    }
    // The storage label is the name as declared: labels are case-sensitive.
    return {"trm:" + global->name, true};
  }
  return FunctionCall(state, term, typeName, size, depth);
}

std::string TermeRecognize(CompilerState& state, const std::string& term, const std::string& typeName,
                           int size) {
  Translation t = TermeRecognizeNested(state, term, typeName, size, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
