// Procedure call statements: String buffers reserved, arguments pushed from
// the last to the first, the call (or a built-in's template), then the
// arguments and the buffers released.
#include <vector>

#include "expressions/expressions.h"
#include "library/builtins.h"
#include "translator/line_cases.h"
#include "translator/stack_frame.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// The arguments of `list`, last first. An argument ends at a "," outside
// string literals and parentheses; blank arguments are left out.
std::vector<std::string> ArgumentsLastFirst(std::string_view list) {
  std::vector<std::string> args;
  bool inLiteral = false;
  int depth = 0;
  std::size_t end = list.size();
  auto take = [&](std::size_t from) {
    const std::string_view arg = list.substr(from, end - from);
    if (arg.find_first_not_of(" \t") != std::string_view::npos) args.emplace_back(arg);
  };
  for (std::size_t i = list.size(); i-- > 0;) {
    const char c = list[i];
    if (c == Q) inLiteral = !inLiteral;
    if (inLiteral) continue;
    if (c == ')') ++depth;
    if (c == '(') --depth;
    if (c == ',' && depth == 0) {
      take(i + 1);
      end = i;
    }
  }
  take(0);
  return args;
}

std::string CallName(const RoutineRecord& routine) {
  return routine.name.substr(0, routine.name.size() - 1);
}

}  // namespace

std::string TranslateCall(CompilerState& state, const RoutineRecord& routine, std::string_view line) {
  const std::vector<std::string> args = ArgumentsLastFirst(From(line, SkipBlanks(line, FindBlank(line, 1))));
  if (args.size() != routine.params.size()) {
    state.Error("Wrong number of arguments");
    return {};
  }
  auto& locals = state.tables.locals;
  const std::size_t mark = locals.size();
  const long errorsBefore = state.errors;
  // Removes the markers above `size` entries.
  auto popTo = [&](std::size_t size) {
    if (locals.size() > size) PopMarkers(state, static_cast<int>(locals.size() - size));
  };
  auto fail = [&] {
    popTo(mark);
    return std::string();
  };

  std::string code;
  const int buffers = routine.stringParams;
  for (int n = 1; n <= buffers; ++n) {
    code += Instr("sub.l", "#50,a7");
    if (!PushMarker(state, "_sysLocalString" + NumText(n), 50)) return fail();
  }
  long bytes = 0;
  int strings = 0;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const VariableRecord& param = routine.params[i];
    // A String argument is built in the buffer of its rank among the
    // String arguments, counted from the last.
    const int number = param.typeName == "String" ? ++strings : static_cast<int>(i) + 1;
    code += PassArgument(state, args[i], param, number);
    if (state.errors != errorsBefore) return fail();
    bytes += param.size;
  }
  code += routine.builtin ? BuiltinCode(state, CallName(routine)) : Instr("bsr", CallName(routine));
  if (state.errors != errorsBefore) return fail();
  if (bytes > 0) code += Instr("add.l", "#" + NumText(bytes) + ",a7");
  popTo(mark + static_cast<std::size_t>(buffers));
  if (buffers > 0) code += Instr("add.l", "#" + NumText(50L * buffers) + ",a7");
  popTo(mark);
  return code;
}

}  // namespace zub
