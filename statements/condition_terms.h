// The pieces a condition is translated from: where a term stands decides
// where its test jumps; terms are comparisons, key tests or conditions in
// parentheses.
#pragma once

#include <optional>
#include <string>

#include "translator/compiler_state.h"

namespace zub {

// Parentheses (and user-type comparisons, which expand into them) nested
// deeper than this are refused with a message.
inline constexpr int kMaxConditionNesting = 100;

// Code of a condition or term; nullopt when the whole condition gives no
// code (an error was reported, or the error flag was already set).
using CondCode = std::optional<std::string>;

// Where a term stands in its condition.
struct TermPlace {
  std::string trueLabel;   // of the whole condition
  std::string falseLabel;  // of the whole condition
  std::string orLabel;     // after the term's Or part when another Or part follows; else empty
  int mode = 1;            // of the whole condition
  bool last = false;       // last term of its Or part
};

// A term's test branches when the term's outcome equals `onTrue`, to `target`;
// otherwise control falls through.
struct TermJump {
  bool onTrue = false;
  std::string target;
};
TermJump JumpOf(const TermPlace& place);

// The condition with labels, mode and negation; `depth` counts the
// enclosing parentheses.
CondCode TranslateCondition(CompilerState& state, const std::string& condition, const std::string& trueLabel,
                            const std::string& falseLabel, int mode, bool negated, int depth);

// A whole condition standing as one term at `place` (the inside of
// parentheses, or a user-type comparison written out member by member).
CondCode SubCondition(CompilerState& state, const std::string& inner, bool negated, const TermPlace& place,
                      int depth);

// Whether an operand (without blanks) is a key test: it starts with "KEY"
// and with no name of the program's variables or functions.
bool IsKeyTest(const CompilerState& state, const std::string& left);

// Whether the text compares: a comparator outside literals and parentheses.
bool HoldsComparator(const std::string& text);

// A term that is not in parentheses: a comparison or a key test.
CondCode ComparisonTerm(CompilerState& state, const std::string& term, bool negated, const TermPlace& place,
                        int depth);

}  // namespace zub
