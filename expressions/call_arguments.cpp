#include "expressions/call_arguments.h"

#include <algorithm>
#include <optional>

#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "expressions/translation.h"
#include "library/builtins.h"
#include "translator/source_marks.h"
#include "translator/stack_frame.h"

namespace zub {

std::vector<std::string> ArgumentsFromLast(std::string_view text, Pos open, Pos close) {
  std::vector<std::string> args;
  auto add = [&](Pos from, Pos to) {
    std::string arg = Slice(text, from, to);
    if (arg.find_first_not_of(" \t") != std::string::npos) args.push_back(std::move(arg));
  };
  bool inString = false;
  long depth = 0;
  Pos end = close;
  for (Pos pos = close - 1; pos > open; --pos) {
    const char c = text[pos - 1];
    if (c == Q) inString = !inString;
    if (inString) continue;
    if (c == ')') ++depth;
    if (c == '(') --depth;
    if (c == ',' && depth == 0) {
      add(pos + 1, end);
      end = pos;
    }
  }
  add(open + 1, end);
  return args;
}

void NoteArgumentCount(CompilerState& state, const RoutineRecord& routine, std::size_t given) {
  const std::size_t takes = routine.params.size();
  state.Note(CallName(routine) + " takes " + std::to_string(takes) +
             (takes == 1 ? " argument, " : " arguments, ") + std::to_string(given) + " given");
}

bool CallArguments(CompilerState& state, const std::string& term, const RoutineRecord& function,
                   std::vector<std::string>& args) {
  if (function.rejected) return false;
  const Pos length = static_cast<Pos>(term.size());
  const Pos open = static_cast<Pos>(std::min(term.find('('), term.size())) + 1;
  const Pos close = FindCloseParen(term, open + 1);
  if (close > length) {
    state.Error("Missing: " + std::string(1, Q) + ")" + Q);
    return false;
  }
  if (close < length) {
    state.Error("Unexpected:" + From(term, close + 1));
    return false;
  }
  args = ArgumentsFromLast(term, open, close);
  if (args.size() != function.params.size()) {
    state.Error("Wrong number of arguments");
    NoteArgumentCount(state, function, args.size());
    return false;
  }
  return true;
}

bool ReserveStringBuffers(CompilerState& state, const RoutineRecord& function, std::string& code) {
  for (int n = 1; n <= function.stringParams; ++n) {
    code += Instr("sub.l", "#50,a7");
    if (!PushMarker(state, "_sysLocalString" + NumText(n), 50)) return false;
  }
  return true;
}

bool PushArguments(CompilerState& state, const std::vector<std::string>& args, const RoutineRecord& function,
                   int depth, std::string& code, long& bytes) {
  bool ok = true;
  int strings = 0;
  for (std::size_t n = 0; n < args.size() && n < function.params.size(); ++n) {
    const VariableRecord param = function.params[n];
    if (param.typeName == "String") ++strings;
    const Translation pushed = PassArgumentNested(state, args[n], param, strings, depth);
    if (!pushed.ok) {
      ok = false;
      continue;
    }
    code += pushed.code;
    bytes += param.size;
  }
  return ok;
}

bool AppendCall(CompilerState& state, const RoutineRecord& function, std::string& code) {
  const std::string name = CallName(function);
  if (!function.builtin) {
    code += Instr("bsr", name);
    code += CallMark(state, name);
    return true;
  }
  const std::string builtin = BuiltinCode(state, name);
  if (builtin.empty()) {
    state.Error("No code for the built-in routine: " + name);
    return false;
  }
  code += builtin;
  return true;
}

namespace {

// How a numeric argument is pushed.
struct NumericPush {
  std::string_view typeName;
  std::string_view move;
  int bytes;
};
constexpr NumericPush kNumericPushes[] = {
    {"Integer", "move.w", 2},
    {"Long", "move.l", 4},
};

// Offset from a7 of the buffer reserved for the String argument `number`:
// the marker "_sysLocalString" number nearest to the top of the stack.
std::optional<long> StringBufferOffset(const CompilerState& state, int number) {
  const std::string name = "_sysLocalString" + NumText(number);
  const auto& locals = state.tables.locals;
  for (std::size_t i = locals.size(); i-- > 0;)
    if (locals[i].name == name) return LocalOffset(state, i);
  return std::nullopt;
}

}  // namespace

// A numeric argument: its value computed into d1 and pushed. A String
// argument: its text built, with its zero byte, in the buffer reserved for
// it (a0 and a6 pointed at the buffer), and the buffer's address pushed.
// The push is recorded by a marker that stays for the caller to remove.
Translation PassArgumentNested(CompilerState& state, const std::string& arg, const VariableRecord& param,
                               int number, int depth) {
  if (!EnterNested(state, depth)) return Failed();
  MarkerScope scope(state);
  std::string text = arg;
  std::string code;
  if (param.typeName == "String") {
    const std::optional<long> offset = StringBufferOffset(state, number);
    if (!offset) {
      state.Error("No String buffer for the argument: " + arg);
      return Failed();
    }
    code += Instr("move.l", "a7,a0");
    if (*offset > 0) code += Instr("add.l", "#" + NumText(*offset) + ",a0");
    code += Instr("move.l", "a0,a6");
    const Translation built = StringInterpreteNested(state, text, true, depth + 1);
    if (!built.ok) return Failed();
    code += built.code;
    code += Instr("move.l", "a0,-(a7)");
    if (!PushMarker(state, "_sysadr", 4)) return Failed();
    scope.Keep();
    return {code, true};
  }
  for (const NumericPush& push : kNumericPushes) {
    if (param.typeName != push.typeName) continue;
    const Translation value = ExprInterprNested(state, text, param.typeName, param.size, depth + 1);
    if (!value.ok) return Failed();
    code += value.code;
    code += Instr(push.move, "d1,-(a7)");
    if (!PushMarker(state, "", push.bytes)) return Failed();
    scope.Keep();
    return {code, true};
  }
  state.Error("Unknown type:" + param.typeName);
  return Failed();
}

std::string PassArgument(CompilerState& state, std::string arg, const VariableRecord& param, int number) {
  Translation t = PassArgumentNested(state, arg, param, number, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
