#include <cctype>
#include <string_view>

#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "statements/condition_terms.h"
#include "statements/conditions.h"
#include "statements/labels.h"
#include "translator/stack_frame.h"

namespace zub {

namespace {

struct Comparator {
  std::string_view text;
  std::string_view codeName;  // branch condition when the comparison holds
};

// Two-character comparators first: one replaces the single character that
// starts it.
constexpr Comparator kComparators[] = {
    {">=", "ge"}, {"=>", "ge"}, {"<=", "le"}, {"=<", "le"},
    {"<>", "ne"}, {"=", "eq"},  {"<", "lt"},  {">", "gt"},
};

struct Opposite {
  std::string_view codeName;
  std::string_view inverse;
};
constexpr Opposite kOpposites[] = {
    {"eq", "ne"}, {"ne", "eq"}, {"lt", "ge"}, {"ge", "lt"}, {"gt", "le"}, {"le", "gt"},
};

// The comparator at the first position of the term that starts one,
// outside string literals and parentheses (Len("a=b") = 3, Find(v, "<") <
// 4), and that position; an empty comparator when there is none.
struct FoundComparator {
  const Comparator* comparator = nullptr;
  Pos at = 0;
};
FoundComparator FindComparator(const std::string& term) {
  bool inLiteral = false;
  long depth = 0;
  for (Pos at = 1; at <= static_cast<Pos>(term.size()); ++at) {
    const char c = term[at - 1];
    if (c == Q) inLiteral = !inLiteral;
    if (inLiteral) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (depth != 0) continue;
    for (const Comparator& comparator : kComparators)
      if (std::string_view(term).substr(at - 1, comparator.text.size()) == comparator.text)
        return {&comparator, at};
  }
  return {nullptr, NotFound(term)};
}

// The branch line of a term's test whose comparison holds under `codeName`.
std::string Branch(std::string_view codeName, bool negated, const TermPlace& place) {
  const TermJump jump = JumpOf(place);
  const bool onHolds = jump.onTrue != negated;
  return Instr("b" + (onHolds ? std::string(codeName) : InverseCond(std::string(codeName))), jump.target);
}

// Whether an operand calls a function: a "(" outside literals right after a
// name. Such a call may run comparisons of its own, which use d5.
bool CallsFunction(const std::string& operand) {
  bool inLiteral = false;
  for (std::size_t i = 0; i < operand.size(); ++i) {
    if (operand[i] == Q) inLiteral = !inLiteral;
    if (!inLiteral && operand[i] == '(' && i > 0 &&
        std::string_view("+-*/(").find(operand[i - 1]) == std::string_view::npos)
      return true;
  }
  return false;
}

struct NumericType {
  std::string_view name;
  std::string (*translate)(CompilerState&, const std::string&, const std::string&, int);
  std::string_view suffix;
  int size;
};
constexpr NumericType kNumericTypes[] = {
    {"Integer", WordInterpr, ".w", 2},
    {"Long", LongInterpr, ".l", 4},
};

// left in d5, right in d1, "cmp" d1,d5. When the right operand calls a
// function the left value waits on the stack instead, since the callee's
// own comparisons reuse d5.
CondCode NumericComparison(CompilerState& state, const NumericType& type, const Comparator& comparator,
                           const std::string& left, const std::string& right, bool negated,
                           const TermPlace& place) {
  const std::string typeName(type.name);
  const std::string move = "move" + std::string(type.suffix);
  const bool keepOnStack = CallsFunction(right);
  std::string code = type.translate(state, left, typeName, type.size);
  if (keepOnStack) {
    code += Instr(move, "d1,-(a7)");
    if (!PushMarker(state, "", type.size)) return std::nullopt;
  } else {
    code += Instr(move, "d1,d5");
  }
  code += type.translate(state, right, typeName, type.size);
  if (keepOnStack) {
    code += Instr(move, "(a7)+,d5");
    PopMarkers(state);
  }
  code += Instr("cmp" + std::string(type.suffix), "d1,d5");
  return code + Branch(comparator.codeName, negated, place);
}

// Both strings are built, zero-terminated, into a 100-byte buffer on the
// stack (left at 0, right at 50) and compared byte by byte. Every way out
// releases the buffer.
CondCode StringComparison(CompilerState& state, const Comparator& comparator, std::string left,
                          std::string right, bool negated, const TermPlace& place) {
  if (comparator.text != "=" && comparator.text != "<>") {
    state.Error("Unacceptable comparator:" + std::string(comparator.text));
    return std::nullopt;
  }
  std::string code = Instr("sub.l", "#100,a7");
  if (!PushMarker(state, "_sysLocalString0", 100)) return std::nullopt;
  code += Instr("move.l", "a7,a0") + Instr("move.l", "a0,a6");
  code += StringInterprete(state, left, true);
  code += Instr("move.l", "a7,a0") + Instr("add.l", "#50,a0") + Instr("move.l", "a0,a6");
  code += StringInterprete(state, right, true);
  PopMarkers(state);
  code += Instr("move.l", "a7,a0") + Instr("move.l", "a7,a4") + Instr("add.l", "#50,a4");

  long& loop = state.counters.loop;
  loop += 3;
  const std::string again = "_sysloop" + NumText(loop - 1);
  const std::string differ = "_sysloop" + NumText(loop);
  const std::string done = "_sysloop" + NumText(loop - 2);
  code += LabelLine(again);
  code += Instr("move.b", "(a0)+,d1") + Instr("move.b", "(a4)+,d2") + Instr("cmp.b", "d1,d2");

  const TermJump jump = JumpOf(place);
  const bool onHolds = jump.onTrue != negated;
  const bool onEqual = (comparator.text == "=") == onHolds;
  const std::string release = Instr("add.l", "#100,a7");
  if (onEqual) {
    code += Instr("bne", done) + Instr("tst.b", "d1") + Instr("bne", again) + release;
    code += Instr("bra", jump.target) + LabelLine(done) + release;
  } else {
    code += Instr("bne", differ) + Instr("tst.b", "d1") + Instr("bne", again) + release;
    code += Instr("bra", done) + LabelLine(differ) + release + Instr("bra", jump.target) + LabelLine(done);
  }
  return code;
}

// Values of a user type compare member by member: "=" as
// l.m1=r.m1 And l.m2=r.m2 ..., "<>" as (l.m1<>r.m1 Or l.m2<>r.m2 ...).
CondCode MemberComparison(CompilerState& state, const std::string& typeName, const Comparator& comparator,
                          const std::string& left, const std::string& right, bool negated,
                          const TermPlace& place, int depth) {
  const bool equal = comparator.text == "=";
  if (!equal && comparator.text != "<>") {
    state.Error("ERROR: Unable to compare variables declared as user-defined types");
    return std::nullopt;
  }
  const auto& members = state.tables.typeMembers;
  const int first = FindTypeStart(state.tables, typeName);
  if (first < 0) {
    state.Error("ERROR: Unable to compare values of type " + typeName + ": it has no members");
    return std::nullopt;
  }
  std::string text;
  for (std::size_t i = first; i < members.size() && members[i].owner == typeName; ++i) {
    if (!text.empty()) text += equal ? " And " : " Or ";
    text += left + "." + members[i].name + std::string(comparator.text) + right + "." + members[i].name;
  }
  if (!equal) text = "(" + text + ")";
  return SubCondition(state, text, negated, place, depth);
}

// "LI" (a small literal) takes the other side's numeric type; two of them
// compare as Integer.
void ResolveLiterals(std::string& left, std::string& right) {
  const auto numeric = [](const std::string& t) { return t == "Integer" || t == "Long"; };
  if (left == "LI" && numeric(right)) left = right;
  if (right == "LI" && numeric(left)) right = left;
  if (left == "LI" && right == "LI") left = right = "Integer";
}

}  // namespace

// A term whose left operand starts with "KEY" tests a key, unless that
// operand starts with the name of one of the program's variables or
// functions (KEYS, KeyCount written in capitals): names of any case are
// the program's own, key names are reserved.
bool IsKeyTest(const CompilerState& state, const std::string& left) {
  if (left.compare(0, 3, "KEY") != 0) return false;
  std::size_t end = 0;
  while (end < left.size() &&
         (std::isalnum(static_cast<unsigned char>(left[end])) || left[end] == '_' || left[end] == '.'))
    ++end;
  const std::string name = left.substr(0, end);
  return !VariableType(state, name) && !FindFunction(state.tables, name);
}

bool HoldsComparator(const std::string& text) {
  return FindComparator(text).comparator != nullptr;
}

std::string InverseCond(const std::string& codeName) {
  for (const Opposite& o : kOpposites)
    if (o.codeName == codeName) return std::string(o.inverse);
  return {};
}

// comparison := operand comparator operand | operand
// comparator := "=" | "<>" | "<" | ">" | "<=" | "=<" | ">=" | "=>"
// key        := "KEY..." [ anything ]   (not a variable or function name)
CondCode ComparisonTerm(CompilerState& state, const std::string& term, bool negated, const TermPlace& place,
                        int depth) {
  const FoundComparator found = FindComparator(term);
  std::string left = CompactExpr(Slice(term, 1, found.at));
  std::string right;
  if (found.comparator)
    right = CompactExpr(From(term, SkipBlanks(term, found.at + found.comparator->text.size())));

  if (IsKeyTest(state, left)) {
    const TermJump jump = JumpOf(place);
    return KeyInterpr(state, left) + Instr(jump.onTrue != negated ? "beq" : "bne", jump.target);
  }

  std::string leftType = ExprType(state, left);
  std::string rightType = ExprType(state, right);
  ResolveLiterals(leftType, rightType);
  if (!found.comparator || leftType != rightType || leftType.empty())
    state.Error("Type mismatch: can't compare: " + left + " and " + right);
  if (state.error) return std::nullopt;

  const Comparator& comparator = *found.comparator;
  for (const NumericType& type : kNumericTypes)
    if (type.name == leftType) return NumericComparison(state, type, comparator, left, right, negated, place);
  if (leftType == "String") return StringComparison(state, comparator, left, right, negated, place);
  return MemberComparison(state, leftType, comparator, left, right, negated, place, depth);
}

}  // namespace zub
