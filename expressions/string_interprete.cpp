// String expressions: code that appends the text of each term at a6.
//
// Registers: a6 the write position, a0 the start of the destination (saved
// around every conversion and call), a4 the read position of a copy, d1 the
// byte copied or the number converted, d0 the count sprintf returns.
#include <optional>

#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "expressions/translation.h"
#include "translator/stack_frame.h"

namespace zub {

namespace {

// The conversion of a number to its decimal text at a6 by sprintf, which
// writes the text and its zero and returns the count of characters; a6 is
// left on the zero, so the next term overwrites it.
struct Conversion {
  std::string_view typeName;
  std::string_view move;  // pushes the value
  std::string_view format;
  int size;           // of the value
  int argumentBytes;  // value, format and destination
};
constexpr Conversion kConversions[] = {
    {"Integer", "move.w", "_sysiformat", 2, 10},
    {"Long", "move.l", "_syslformat", 4, 12},
};

const Conversion* FindConversion(std::string_view typeName) {
  for (const Conversion& c : kConversions)
    if (c.typeName == typeName) return &c;
  return nullptr;
}

// The sprintf call for a value pushed from `source`. sprintf returns a
// 16-bit count: only the low word of d0 is added.
std::string ConversionCode(const Conversion& c, const std::string& source) {
  std::string code;
  code += Instr(c.move, source + ",-(a7)");
  code += Instr("pea.l", std::string(c.format) + "(pc)");
  code += Instr("move.l", "a6,-(a7)");
  code += Instr("ROM_CALL", "sprintf");
  code += Instr("add.l", "#" + NumText(c.argumentBytes) + ",a7");
  code += Instr("add.w", "d0,a6");
  return code;
}

// Copies the String at a4 to a6 up to its zero byte. The zero is copied
// too, and a6 stepped back onto it: an empty String adds nothing, and the
// next term overwrites the zero.
std::string CopyLoop(CompilerState& state) {
  const std::string label = "sys_strcpy" + NumText(++state.counters.stringCopy);
  std::string code = LabelLine(label);
  code += Instr("move.b", "(a4)+,d1");
  code += Instr("move.b", "d1,(a6)+");
  code += Instr("bne", label);
  code += Instr("sub.l", "#1,a6");
  return code;
}

class StringTranslator {
 public:
  StringTranslator(CompilerState& state, const std::string& expr, int depth)
      : state_(state), expr_(expr), depth_(depth) {}

  // expression = term {"&" term}
  // term = string literal | variable | String function call | numeric expression
  Translation Translate(bool terminate) {
    if (!EnterNested(state_, depth_)) return Failed();
    if (expr_.empty()) return Stop("Missing expression");
    bool ok = true;
    const Pos end = static_cast<Pos>(expr_.size());
    for (Pos p = 1; p <= end + 1;) {
      const Pos amp = FindAmpersand(expr_, p);
      const std::string term = Slice(expr_, p, amp);
      if (term.empty()) return Stop("Missing operand in String expression: " + expr_);
      const Outcome outcome = Term(term);
      if (outcome == Outcome::Stopped) return Failed();
      if (outcome == Outcome::NestedFailure) ok = false;
      if (amp > end) break;
      p = amp + 1;
    }
    if (!ok) return Failed();
    if (terminate) code_ += Instr("move.b", "#0,(a6)+");
    return {code_, true};
  }

 private:
  // A term either worked, failed in a nested translation (the next terms
  // are still translated, for their messages), or failed here (the end).
  enum class Outcome { Done, NestedFailure, Stopped };

  Translation Stop(const std::string& message) {
    state_.Error(message);
    return Failed();
  }
  Outcome Stopped(const std::string& message) {
    state_.Error(message);
    return Outcome::Stopped;
  }
  Outcome Nested(const Translation& t) {
    if (!t.ok) return Outcome::NestedFailure;
    code_ += t.code;
    return Outcome::Done;
  }

  Outcome Term(const std::string& term) {
    if (term[0] == Q) return Literal(term);
    if (const auto index = FindLocalVariable(state_, term)) return LocalVariable(term, *index);
    if (const VariableRecord* global = FindGlobalVariable(state_, term)) return GlobalVariable(term, *global);
    if (const RoutineRecord* function = FindStringFunction(state_, FunctionNameOf(term)))
      return Nested(StringFunctionCall(state_, term, *function, depth_ + 1));
    return NumericTerm(term);
  }

  // '"' characters '"': one byte store per character, by its code 0..255.
  Outcome Literal(const std::string& term) {
    const std::size_t close = term.find(Q, 1);
    if (close == std::string::npos) return Stopped("Missing closing quote: " + term);
    if (close + 1 < term.size()) return Stopped("Unexpected:" + term.substr(close + 1));
    for (std::size_t i = 1; i < close; ++i)
      code_ += Instr("move.b", "#" + NumText(static_cast<unsigned char>(term[i])) + ",(a6)+");
    return Outcome::Done;
  }

  Outcome LocalVariable(const std::string& term, std::size_t index) {
    const VariableRecord local = state_.tables.locals[index];
    if (local.typeName == "String") {
      const long offset = LocalOffset(state_, index);
      code_ += Instr("move.l", "a7,a4");
      if (offset > 0) code_ += Instr("add.l", "#" + NumText(offset) + ",a4");
      if (local.indirect) code_ += Instr("move.l", "(a4),a4");
      code_ += CopyLoop(state_);
      return Outcome::Done;
    }
    const Conversion* conversion = FindConversion(local.typeName);
    if (!conversion) return Stopped("Overloading not allowed there:" + term);
    MarkerScope scope(state_);
    code_ += Instr("move.l", "a0,-(a7)");
    if (!PushMarker(state_, "", 4)) return Outcome::Stopped;
    const Translation value = Value(*conversion, term, local.typeName);
    if (!value.ok) return Outcome::NestedFailure;
    code_ += value.code;
    code_ += ConversionCode(*conversion, "d1");
    code_ += Instr("move.l", "(a7)+,a0");
    return Outcome::Done;
  }

  Outcome GlobalVariable(const std::string& term, const VariableRecord& global) {
    if (global.typeName == "String") {
      code_ += Instr("lea.l", global.name + "(pc),a4");
      code_ += CopyLoop(state_);
      return Outcome::Done;
    }
    const Conversion* conversion = FindConversion(global.typeName);
    if (!conversion) return Stopped("Overloading not allowed there:" + term);
    code_ += Instr("move.l", "a0,-(a7)");
    code_ += ConversionCode(*conversion, global.name);
    code_ += Instr("move.l", "(a7)+,a0");
    return Outcome::Done;
  }

  // A numeric expression, computed with a0 and a6 saved, then converted.
  Outcome NumericTerm(const std::string& term) {
    std::string text = term;
    const Typing typing = ExprTypeNested(state_, text, depth_ + 1);
    if (!typing.ok) return Outcome::NestedFailure;
    const std::string type = typing.type == "LI" ? "Integer" : typing.type;
    if (type.empty()) return Stopped("Undeclared:" + term);
    const Conversion* conversion = FindConversion(type);
    if (!conversion) return Stopped("Can't use a value of type " + type + " here: " + term);
    MarkerScope scope(state_);
    code_ += Instr("move.l", "a0,-(a7)");
    code_ += Instr("move.l", "a6,-(a7)");
    if (!PushMarker(state_, "_sys", 4) || !PushMarker(state_, "_sys", 4)) return Outcome::Stopped;
    const Translation value = Value(*conversion, term, type);
    if (!value.ok) return Outcome::NestedFailure;
    code_ += value.code;
    code_ += Instr("move.l", "(a7)+,a6");
    code_ += ConversionCode(*conversion, "d1");
    code_ += Instr("move.l", "(a7)+,a0");
    return Outcome::Done;
  }

  // The value of a numeric term in d1.
  Translation Value(const Conversion& c, const std::string& term, const std::string& typeName) {
    if (c.size == 2) return WordInterprNested(state_, term, typeName, 2, depth_ + 1);
    return LongInterprNested(state_, term, typeName, 4, depth_ + 1);
  }

  CompilerState& state_;
  const std::string& expr_;
  int depth_;
  std::string code_;
};

}  // namespace

Translation StringInterpreteNested(CompilerState& state, std::string& expr, bool terminate, int depth) {
  expr = CompactExpr(expr);
  return StringTranslator(state, expr, depth).Translate(terminate);
}

std::string StringInterprete(CompilerState& state, std::string& expr, bool terminate) {
  Translation t = StringInterpreteNested(state, expr, terminate, 0);
  return t.ok ? t.code : std::string();
}

}  // namespace zub
