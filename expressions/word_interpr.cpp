// Integer expressions: 16-bit values in the low word of d1.
#include "expressions/expressions.h"
#include "expressions/numeric_interpr.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// muls.w multiplies the low words as signed values.
std::string WordMultiplication(CompilerState&, const std::string& reg, const std::string& operand) {
  return Instr("muls.w", operand + "," + reg);
}

// divs.w divides the whole 32-bit register, whose high word holds whatever
// an earlier instruction left there: the low word is sign-extended first so
// that the quotient is that of the Integer value.
std::string WordDivision(CompilerState&, const std::string& reg, const std::string& operand) {
  return Instr("ext.l", reg) + Instr("divs.w", operand + "," + reg);
}

}  // namespace

const NumericWidth kWordWidth = {'w', 2, "Integer", WordMultiplication, WordDivision};

Translation WordInterprNested(CompilerState& state, const std::string& expr, const std::string& typeName,
                              int size, int depth) {
  return NumericInterpr(state, expr, typeName, size, kWordWidth, depth);
}

std::string WordInterpr(CompilerState& state, const std::string& expr, const std::string& typeName,
                        int size) {
  Translation t = WordInterprNested(state, expr, typeName, size, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
