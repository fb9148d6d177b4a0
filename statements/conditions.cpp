#include "statements/conditions.h"

#include <utility>
#include <vector>

#include "expressions/expressions.h"
#include "statements/condition_terms.h"
#include "statements/labels.h"

namespace zub {

namespace {

// The pieces of `text` between the separators that `find` returns, each
// `width` characters long.
std::vector<std::string> SplitAt(const std::string& text, Pos (*find)(const std::string&, Pos), Pos width) {
  std::vector<std::string> pieces;
  for (Pos start = 1;;) {
    const Pos at = find(text, start);
    pieces.push_back(Slice(text, start, at));
    if (at > static_cast<Pos>(text.size())) return pieces;
    start = at + width;
  }
}

// Whether the text inside a bracket is a condition of its own rather than
// part of an expression: it compares, joins with And or Or, negates or
// tests a key.
bool IsCondition(const CompilerState& state, const std::string& inner) {
  const Pos start = SkipBlanks(inner, 1);
  if (Slice(inner, start, FindWordEnd(inner, start)) == "Not") return true;
  if (IsKeyTest(state, CompactExpr(inner))) return true;
  const Pos end = static_cast<Pos>(inner.size());
  return HoldsComparator(inner) || FindOr(inner, 1) <= end || FindAnd(inner, 1) <= end;
}

// term := [ "Not" ] ( "(" condition ")" | comparison | key )
// A bracket opens a condition when it holds one, or when nothing follows
// its closing bracket; otherwise it starts the left operand of a
// comparison: (a + b) * 2 = 10.
CondCode TranslateTerm(CompilerState& state, const std::string& text, const TermPlace& place, int depth) {
  Pos start = SkipBlanks(text, 1);
  const Pos wordEnd = FindWordEnd(text, start);
  const bool negated = Slice(text, start, wordEnd) == "Not";
  if (negated) start = SkipBlanks(text, wordEnd);
  const std::string term = From(text, start);
  if (term.find_first_not_of(" \t") == std::string::npos) {
    state.Error("Expected: condition");
    return std::nullopt;
  }
  if (term[0] != '(') return ComparisonTerm(state, term, negated, place, depth);

  const Pos close = FindCloseParen(term, 2);
  if (close > static_cast<Pos>(term.size())) {
    state.Error(std::string("Missing ") + Q + ")" + Q);
    return std::nullopt;
  }
  const std::string inner = Slice(term, 2, close);
  const std::string after = From(term, SkipBlanks(term, close + 1));
  if (!after.empty() && !IsCondition(state, inner)) return ComparisonTerm(state, term, negated, place, depth);
  if (!after.empty()) {
    state.Error("Unexpected: " + after);
    return std::nullopt;
  }
  return SubCondition(state, inner, negated, place, depth);
}

}  // namespace

TermJump JumpOf(const TermPlace& place) {
  const bool followed = !place.orLabel.empty();
  if (!place.last) return {false, followed ? place.orLabel : place.falseLabel};
  if (followed || place.mode == 2) return {true, place.trueLabel};
  return {false, place.falseLabel};
}

CondCode SubCondition(CompilerState& state, const std::string& inner, bool negated, const TermPlace& place,
                      int depth) {
  if (depth >= kMaxConditionNesting) {
    state.Error("Too many nested parentheses in condition: at most " + NumText(kMaxConditionNesting));
    return std::nullopt;
  }
  const bool followed = !place.orLabel.empty();
  const std::string& onFalse = followed ? place.orLabel : place.falseLabel;
  if (place.last)
    return TranslateCondition(state, inner, place.trueLabel, onFalse, followed ? 2 : place.mode, negated,
                              depth + 1);
  const std::string paren = NextLabel("parenEtq", state.counters.etq);
  CondCode code = TranslateCondition(state, inner, paren, onFalse, 1, negated, depth + 1);
  if (!code) return std::nullopt;
  return *code + LabelLine(paren);
}

// condition := and-part { "Or" and-part }
// and-part  := term { "And" term }
// "Or" and "And" are found at parenthesis depth 0 outside literals, as
// words of their own: a name such as Order or Band holds none. And binds
// tighter; both short-circuit left to right.
CondCode TranslateCondition(CompilerState& state, const std::string& condition, const std::string& trueLabel,
                            const std::string& falseLabel, int mode, bool negated, int depth) {
  TermPlace place{trueLabel, falseLabel, {}, mode, false};
  if (negated) {
    std::swap(place.trueLabel, place.falseLabel);
    place.mode = 3 - mode;
  }
  if (condition.find_first_not_of(" \t") == std::string::npos) {
    state.Error("Expected: condition");
    return std::nullopt;
  }
  const std::vector<std::string> orParts = SplitAt(condition, FindOr, 2);
  std::string code;
  for (std::size_t i = 0; i < orParts.size(); ++i) {
    const bool followed = i + 1 < orParts.size();
    place.orLabel = followed ? NextLabel("etq", state.counters.etq) : "";
    const std::vector<std::string> terms = SplitAt(orParts[i], FindAnd, 3);
    for (std::size_t j = 0; j < terms.size(); ++j) {
      place.last = j + 1 == terms.size();
      CondCode term = TranslateTerm(state, terms[j], place, depth);
      if (!term) return std::nullopt;
      code += *term;
    }
    if (followed) code += LabelLine(place.orLabel);
  }
  return code;
}

std::string CondInterpr(CompilerState& state, std::string& condition, const std::string& trueLabel,
                        const std::string& falseLabel, int mode, bool negated) {
  return TranslateCondition(state, condition, trueLabel, falseLabel, mode, negated, 0).value_or("");
}

}  // namespace zub
