// The type of an expression from its text, term by term.
#include "expressions/expression_scan.h"
#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "expressions/translation.h"

namespace zub {

namespace {

// The type of one term; an empty type when the term names nothing known.
// Grammar of a term: ["-" | "+"] ( "(" expression ")" | literal | string
// literal | variable | function call ). A sign in front of the whole
// expression stays on its first term (the numeric translators compute it as
// 0 - term); the term has the type of what follows the sign.
Typing TermType(CompilerState& state, const std::string& term, int depth) {
  if ((term[0] == '-' || term[0] == '+') && term.size() > 1 && !IsNumericLiteral(term))
    return TermType(state, term.substr(1), depth);
  if (term[0] == '(') {
    std::string inner = Slice(term, 2, static_cast<Pos>(term.size()));
    return ExprTypeNested(state, inner, depth + 1);
  }
  if (IsNumericLiteral(term)) return {LiteralMagnitudeAtMost(term, 32768) ? "LI" : "Long", true};
  if (term[0] == Q) return {"String", true};
  if (const std::string* type = VariableType(state, term)) return {*type, true};
  if (const RoutineRecord* function = FindFunction(state.tables, FunctionNameOf(term)))
    return {function->resultType, true};
  return {{}, true};
}

// Whether a term of type `term` may follow terms of the accumulated type
// `accumulated`; `accumulated` becomes the type of both together.
bool Combine(std::string& accumulated, const std::string& term) {
  if (accumulated.empty()) {
    accumulated = term;
    return true;
  }
  if (accumulated == "String") return term == "String" || term == "Integer" || term == "LI" || term == "Long";
  if (accumulated == "Integer") return term == "Integer" || term == "LI";
  if (accumulated == "Long") return term == "LI" || term == "Long";
  if (accumulated == "LI") {
    if (term == "String") return false;
    if (term != "LI") accumulated = term;
    return true;
  }
  return term == accumulated;
}

}  // namespace

Typing ExprTypeNested(CompilerState& state, std::string& expr, int depth) {
  if (!EnterNested(state, depth)) return {{}, false};
  expr = CompactExpr(expr);
  std::string accumulated;
  std::string termType;  // an unknown term keeps the type of the term before it
  for (const Piece& part : SplitParts(expr)) {
    for (const Piece& term : SplitTypeTerms(part.text)) {
      if (term.text.empty()) continue;
      const Typing typing = TermType(state, term.text, depth);
      if (!typing.ok) return typing;
      if (!typing.type.empty()) termType = typing.type;
      if (!Combine(accumulated, termType)) {
        state.Error("Multiple types in expression");
        return {{}, false};
      }
    }
  }
  return {accumulated, true};
}

std::string ExprType(CompilerState& state, std::string& expr) {
  return ExprTypeNested(state, expr, 0).type;
}

}  // namespace zub
