// Placeholder definitions until the expression translators land.
#include "expressions/expressions.h"

namespace zub {

std::string CompactExpr(const std::string& text) {
  return text;
}
Pos FindMulDiv(const std::string& text, Pos) {
  return NotFound(text);
}
Pos FindAddSub(const std::string& text, Pos) {
  return NotFound(text);
}
Pos FindOr(const std::string& text, Pos) {
  return NotFound(text);
}
Pos FindAnd(const std::string& text, Pos) {
  return NotFound(text);
}
Pos FindStrOp(const std::string& text, Pos&) {
  return NotFound(text);
}
std::string ExprType(CompilerState&, std::string&) {
  return {};
}
std::string ExprInterpr(CompilerState& state, std::string&, const std::string&, int) {
  state.Error("Not supported yet: expressions");
  return {};
}
std::string WordInterpr(CompilerState&, const std::string&, const std::string&, int) {
  return {};
}
std::string LongInterpr(CompilerState&, const std::string&, const std::string&, int) {
  return {};
}
std::string TermeRecognize(CompilerState&, const std::string&, const std::string&, int) {
  return {};
}
std::string StringInterprete(CompilerState& state, std::string&, bool) {
  state.Error("Not supported yet: String expressions");
  return {};
}
std::string PassArgument(CompilerState& state, std::string, const VariableRecord&, int) {
  state.Error("Not supported yet: arguments");
  return {};
}

}  // namespace zub
