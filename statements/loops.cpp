#include <algorithm>
#include <optional>
#include <string>

#include "expressions/expression_scan.h"
#include "expressions/expressions.h"
#include "statements/block_statements.h"
#include "statements/conditions.h"
#include "statements/labels.h"
#include "translator/foreign_habits.h"
#include "translator/line_translator.h"
#include "translator/source_marks.h"
#include "translator/stack_frame.h"

namespace zub {

namespace {

// The lines of the loop opened at `at`: up to its closing line, or to the
// end of the block when it has none.
Block LoopBody(Block block, std::size_t at, std::size_t closing) {
  return block.subspan(at + 1, std::min(closing, block.size()) - at - 1);
}

// A fatal error of a loop's own lines: the message, a note when the line
// shows a habit of another language, and the body still read for the
// errors of its own lines (its code goes with the statement).
Statement FatalLoop(CompilerState& state, const std::string& message, std::string_view line, Block body,
                    int depth) {
  const Statement fatal = Fatal(state, message);
  NoteForeignHabits(state, line);
  TranslateBlock(state, body, depth + 1);
  return fatal;
}

// The value of a step or limit written as a number ("+3" included), if it
// is one.
std::optional<long long> LiteralValue(const std::string& text) {
  std::string number = CompactExpr(text);
  if (!number.empty() && number[0] == '+') number.erase(0, 1);
  if (!IsNumericLiteral(number) || number.size() > 12) return std::nullopt;
  return std::stoll(number);
}

// Whether adding the step after the last pass can carry the variable past
// the end of its type: the sum would wrap round to the other end and pass
// the test again. A limit and step written as numbers tell beforehand when
// it cannot (limit + step still fits); anything else is checked at run time.
bool MayWrap(const std::string& type, const std::string& limit, const std::string& step) {
  const long long max = type == "Integer" ? 32767 : 2147483647;
  const std::optional<long long> to = LiteralValue(limit);
  const std::optional<long long> by = step.empty() ? 1 : LiteralValue(step);
  if (!to || !by) return true;
  return *by > 0 ? *to + *by > max : *to + *by < -max - 1;
}

// The increment of a For loop that may wrap: the value before it waits on
// the stack; new - old overflows exactly when the sum wrapped (a step that
// fits the type differs from the wrapped difference by 2^16 or 2^32), and
// the loop ends there.
std::string WrapCheckedIncrement(CompilerState& state, const std::string& variable, const std::string& type,
                                 const std::string& increment, const std::string& exit) {
  const int size = type == "Integer" ? 2 : 4;
  const std::string suffix = size == 2 ? ".w" : ".l";
  std::string value = variable;
  std::string code = ExprInterpr(state, value, type, size);
  code += Instr("move" + suffix, "d1,-(a7)");
  if (!PushMarker(state, "", size)) return {};
  code += TranslateLine(state, increment);
  value = variable;
  code += ExprInterpr(state, value, type, size);
  PopMarkers(state);
  code += Instr("move" + suffix, "(a7)+,d2");
  code += Instr("sub" + suffix, "d2,d1");
  code += Instr("bvs", exit);
  return code;
}

}  // namespace

// Do While condition      Do
//   body            or      body
// Loop                    Loop While condition
Statement TranslateDo(CompilerState& state, Block block, std::size_t at, int depth) {
  const std::string text = StatementText(block[at].text);
  const Word afterDo = NextWord(text, FindBlank(text, 1));
  const bool preTest = afterDo.text == "While";
  const std::size_t closing = FindClosingLine(block, at, "Do", "Loop");
  const Block body = LoopBody(block, at, closing);
  if (!preTest && !afterDo.text.empty())
    return FatalLoop(state, "Unexpected: " + From(text, afterDo.start), text, body, depth);
  std::string condition = preTest ? RestOf(text, afterDo.end) : "";

  if (closing == block.size()) return FatalLoop(state, "Do without Loop", text, body, depth);
  const std::string loopText = StatementText(block[closing].text);
  const Word afterLoop = NextWord(loopText, FindBlank(loopText, 1));
  if (preTest ? !afterLoop.text.empty() : afterLoop.text != "While") {
    // The body first, so that the messages stay in the order of the lines.
    TranslateBlock(state, body, depth + 1);
    state.At(block[closing]);
    const Statement fatal = Fatal(state, "Unexpected: " + From(loopText, afterLoop.start));
    NoteForeignHabits(state, loopText);
    return fatal;
  }
  if (!preTest) condition = RestOf(loopText, afterLoop.end);

  auto& counters = state.counters;
  const std::string start = NextLabel("_sysdo", counters.doLoop);
  const std::string exit = NextLabel("_sysloop", counters.loop);
  const auto translateBody = [&] {
    const BlockScope scope(state, {"Do", block[at].line, exit});
    return TranslateBlock(state, body, depth + 1);
  };
  std::string code = LabelLine(start);
  if (preTest) {
    const std::string enter = NextLabel("_sysetq", counters.etq);
    const long errors = state.errors;
    code += CondInterpr(state, condition, enter, exit, 1, false);
    if (state.errors > errors) NoteForeignHabits(state, text);
    code += LabelLine(enter);
    code += translateBody();
    code += SourceMark(state, block[closing]);
    code += Instr("bra", start);
  } else {
    code += translateBody();
    code += SourceMark(state, block[closing]);
    state.At(block[closing]);
    const long conditionErrors = state.errors;
    code += CondInterpr(state, condition, start, exit, 2, false);
    if (state.errors > conditionErrors) NoteForeignHabits(state, loopText);
  }
  code += LabelLine(exit);
  return {code, closing, false};
}

// For variable = start To limit [Step step]
//   body
// Next [anything]
// The limit and the step are evaluated at every pass; the direction follows
// the sign of the step (0 counts as negative), the limit is included, and
// the loop ends after it even at the end of the variable's type.
Statement TranslateFor(CompilerState& state, Block block, std::size_t at, int depth) {
  const std::string text = StatementText(block[at].text);
  const Pos forEnd = FindBlank(text, 1);
  const Word to = FindWord(text, forEnd, "To");
  if (to.text.empty()) return Fatal(state, "Expected: to");
  std::string assignment = TrimmedSlice(text, forEnd, to.start);
  const Word step = FindWord(text, to.end, "Step");
  const std::string limit = TrimmedSlice(text, to.end, step.start);
  const bool hasStep = !step.text.empty();
  const std::string stepText = hasStep ? RestOf(text, step.end) : "";

  const std::size_t closing = FindClosingLine(block, at, "For", "Next");
  if (closing == block.size())
    return FatalLoop(state, "For without Next", text, LoopBody(block, at, closing), depth);
  const auto equals = assignment.find('=');
  if (equals == std::string::npos) return Fatal(state, "Expected affectation in expression:" + assignment);
  if (hasStep && stepText.empty()) return Fatal(state, "Expected: step value after Step");
  std::string variable = assignment.substr(0, equals);
  const std::string type = ExprType(state, variable);
  if (type == "LI" || type.empty())
    return Fatal(state, "The variable must be explicitly declared:" + variable);
  if (type != "Integer" && type != "Long")
    return Fatal(state, "The variable must be Integer or Long:" + variable);
  variable = CompactExpr(variable);
  assignment = CompactExpr(assignment);

  auto& counters = state.counters;
  const std::string top = NextLabel("_sysFor", counters.forLoop);
  const std::string enter = NextLabel("_sysEtq", counters.etq);
  const std::string exit = NextLabel("_sysNext", counters.next);
  counters.loop += 5;
  const std::string upward = "_sysloop" + NumText(counters.loop);
  const std::string downward = "_sysloop" + NumText(counters.loop - 1);

  std::string code = TranslateLine(state, assignment);
  // The test, run at every pass, is a code range of its own of the For line.
  code += SourceMark(state, block[at], true);
  code += LabelLine(top);
  std::string upTest = variable + "=<" + limit;
  if (!hasStep) {
    code += CondInterpr(state, upTest, enter, exit, 1, false);
  } else {
    // A sign that opens the step stays an operator: "0-1", "0+3".
    const bool signedStep = stepText[0] == '+' || stepText[0] == '-';
    std::string positive = (signedStep ? "0" : "") + stepText + ">0";
    std::string downTest = variable + ">=" + limit;
    code += CondInterpr(state, positive, upward, downward, 1, false);
    code += LabelLine(upward);
    code += CondInterpr(state, upTest, enter, exit, 1, false);
    code += Instr("bra", enter);
    code += LabelLine(downward);
    code += CondInterpr(state, downTest, enter, exit, 1, false);
  }
  code += LabelLine(enter);
  {
    const BlockScope scope(state, {"For", block[at].line, exit});
    code += TranslateBlock(state, block.subspan(at + 1, closing - at - 1), depth + 1);
  }

  // The step is counted on the Next line; its messages name the For line
  // that wrote it.
  code += SourceMark(state, block[closing]);
  state.At(block[at]);
  std::string increment = variable + " = " + variable + " + 1";
  if (hasStep && (stepText[0] == '+' || stepText[0] == '-'))
    increment = variable + "=" + variable + stepText;
  else if (hasStep)
    increment = variable + " = " + variable + "+" + stepText;
  if (MayWrap(type, limit, stepText))
    code += WrapCheckedIncrement(state, variable, type, increment, exit);
  else
    code += TranslateLine(state, increment);
  code += Instr("bra", top);
  code += LabelLine(exit);
  return {code, closing, false};
}

}  // namespace zub
