// Routing a numeric expression to the translator for its destination's size.
#include "expressions/expressions.h"
#include "expressions/translation.h"

namespace zub {

Translation ExprInterprNested(CompilerState& state, std::string& expr, const std::string& typeName, int size,
                              int depth) {
  if (typeName == "String") return {};
  expr = CompactExpr(expr);
  if (size == 2) return WordInterprNested(state, expr, typeName, size, depth + 1);
  if (size == 4) return LongInterprNested(state, expr, typeName, size, depth + 1);
  return {};
}

std::string ExprInterpr(CompilerState& state, std::string& expr, const std::string& typeName, int size) {
  Translation t = ExprInterprNested(state, expr, typeName, size, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
