// Long expressions: 32-bit values in d1, with software multiplication and
// division.
#include "expressions/expressions.h"
#include "expressions/numeric_interpr.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// Replaces every "R" of an operand pattern with the register.
std::string With(std::string_view pattern, const std::string& reg) {
  std::string out;
  for (char c : pattern) {
    if (c == 'R')
      out += reg;
    else
      out += c;
  }
  return out;
}

// A generated label: family name and number.
std::string Label(const char* family, long number) {
  return family + NumText(number);
}

}  // namespace

// The multiplier X and the multiplicand R are pushed; when X is negative
// both are negated. R is then cleared and the multiplicand added to it while
// the multiplier counts down to zero.
std::string LongMultiplication(CompilerState& state, const std::string& reg, const std::string& operand) {
  state.counters.etq += 3;
  const long c = state.counters.etq;
  const std::string negated = Label("_sysMultEtq", c - 2);
  const std::string loop = Label("_sysMultEtq", c - 1);
  const std::string done = Label("_sysMultEtq", c);
  std::string code;
  code += Instr("move.l", operand + ",-(a7)");
  code += Instr("move.l", With("R,-(a7)", reg));
  code += Instr("tst.l", "4(a7)");
  code += Instr("bge", negated);
  code += Instr("move.l", With("#0,R", reg));
  code += Instr("sub.l", With("4(a7),R", reg));
  code += Instr("move.l", With("R,4(a7)", reg));
  code += Instr("move.l", With("#0,R", reg));
  code += Instr("sub.l", With("(a7),R", reg));
  code += Instr("move.l", With("R,(a7)", reg));
  code += LabelLine(negated);
  code += Instr("move.l", With("#0,R", reg));
  code += LabelLine(loop);
  code += Instr("tst.l", "4(a7)");
  code += Instr("ble", done);
  code += Instr("add.l", With("(a7),R", reg));
  code += Instr("sub.l", "#1,4(a7)");
  code += Instr("bra", loop);
  code += LabelLine(done);
  code += Instr("add.l", "#8,a7");
  return code;
}

// The divisor X and the dividend R are pushed and d3, d4, d5 saved; d5
// counts the negative operands, which are made non-negative on the stack.
// R counts how many times the divisor can be added to d4 before d4 passes
// the dividend, then takes the sign. The loop label has a family of its own,
// so that it never meets the labels of the loop counter.
std::string LongDivision(CompilerState& state, const std::string& reg, const std::string& operand) {
  state.counters.etq += 5;
  const long c = state.counters.etq;
  const std::string divisorPositive = Label("_syslabel", c - 4);
  const std::string dividendPositive = Label("_syslabel", c - 3);
  const std::string loop = Label("_sysdivloop", c - 2);
  const std::string counted = Label("_syslabel", c - 1);
  const std::string done = Label("_syslabel", c);
  std::string code;
  code += Instr("move.l", operand + ",-(a7)");
  code += Instr("move.l", With("R,-(a7)", reg));
  code += Instr("move.l", "d3,-(a7)");
  code += Instr("move.l", "d4,-(a7)");
  code += Instr("move.l", "d5,-(a7)");
  code += Instr("move.l", "#0,d5");
  code += Instr("tst.l", "16(a7)");
  code += Instr("bge", divisorPositive);
  code += Instr("add.b", "#1,d5");
  code += Instr("move.l", "#0,d3");
  code += Instr("sub.l", "16(a7),d3");
  code += Instr("move.l", "d3,16(a7)");
  code += LabelLine(divisorPositive);
  code += Instr("tst.l", "12(a7)");
  code += Instr("bge", dividendPositive);
  code += Instr("add.b", "#1,d5");
  code += Instr("move.l", "#0,d3");
  code += Instr("sub.l", "12(a7),d3");
  code += Instr("move.l", "d3,12(a7)");
  code += LabelLine(dividendPositive);
  code += Instr("move.l", "12(a7),d3");
  code += Instr("move.l", With("#-1,R", reg));
  code += Instr("move.l", "#0,d4");
  code += LabelLine(loop);
  code += Instr("cmp.l", "d4,d3");
  code += Instr("blt", counted);
  code += Instr("add.l", "16(a7),d4");
  code += Instr("add.l", With("#1,R", reg));
  code += Instr("bra", loop);
  code += LabelLine(counted);
  code += Instr("and.b", "#1,d5");
  code += Instr("tst.b", "d5");
  code += Instr("beq", done);
  code += Instr("move.l", "#0,d3");
  code += Instr("sub.l", With("R,d3", reg));
  code += Instr("move.l", With("d3,R", reg));
  code += LabelLine(done);
  code += Instr("move.l", "(a7)+,d5");
  code += Instr("move.l", "(a7)+,d4");
  code += Instr("move.l", "(a7)+,d3");
  code += Instr("add.l", "#8,a7");
  return code;
}

const NumericWidth kLongWidth = {'l', 4, "Long", LongMultiplication, LongDivision};

Translation LongInterprNested(CompilerState& state, const std::string& expr, const std::string& typeName,
                              int size, int depth) {
  return NumericInterpr(state, expr, typeName, size, kLongWidth, depth);
}

std::string LongInterpr(CompilerState& state, const std::string& expr, const std::string& typeName,
                        int size) {
  Translation t = LongInterprNested(state, expr, typeName, size, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
