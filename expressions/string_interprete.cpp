// String expressions: code that appends the text of each term at a6.
//
// Registers: a6 the write position, a0 the start of the destination (saved
// around every conversion and call), a4 the read position of a copy, d1 the
// byte copied or the number converted, d0 the count sprintf returns.
//
// The text never grows past 49 characters from a0. The translator keeps the
// least and the most that the terms so far can have written; a term that
// fits for certain is written as it stands, any other one is cut at run time
// (BoundedCopy) or, when the length so far is known, at compile time.
#include <algorithm>
#include <optional>
#include <vector>

#include "expressions/call_arguments.h"
#include "expressions/expression_scan.h"
#include "expressions/expressions.h"
#include "expressions/name_lookup.h"
#include "expressions/string_copy.h"
#include "expressions/translation.h"
#include "translator/name_suggestions.h"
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
  int longestText;    // -32768, -2147483648
};
constexpr Conversion kConversions[] = {
    {"Integer", "move.w", "_sysiformat", 2, 10, 6},
    {"Long", "move.l", "_syslformat", 4, 12, 11},
};

// Bytes of the scratch text a number is converted into when it may not fit:
// the longest text and its zero byte, rounded up to keep a7 even.
constexpr int kNumberScratch = 12;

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

// Built-in String functions whose text is at most as long as their last
// argument says (Left, Right: b; Mid: len).
constexpr std::string_view kLengthLimitedBuiltins[] = {"Left", "Right", "Mid"};

// The most characters a call of `function` with `args` (the last one first)
// can write.
int LongestResult(const RoutineRecord& function, const std::vector<std::string>& args) {
  if (!function.builtin || args.empty()) return kStringLength;
  const std::string name = CallName(function);
  if (std::find(std::begin(kLengthLimitedBuiltins), std::end(kLengthLimitedBuiltins), name) ==
      std::end(kLengthLimitedBuiltins))
    return kStringLength;
  const std::string count = CompactExpr(args.front());
  if (!IsNumericLiteral(count) || count[0] == '-' || !LiteralMagnitudeAtMost(count, kStringLength))
    return kStringLength;
  return std::stoi(count);
}

// Whether the text leaves a bracket open (literals skipped).
bool OpensBracket(const std::string& text) {
  long depth = 0;
  bool inLiteral = false;
  for (char c : text) {
    if (c == Q) inLiteral = !inLiteral;
    if (inLiteral) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
  }
  return depth > 0;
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
      if (outcome != Outcome::Done && amp <= end && OpensBracket(term))
        state_.Note(std::string(1, Q) + "&" + Q + " joins texts only outside brackets: " + term +
                    " stops at the " + Q + "&" + Q +
                    " after it. Join the texts into a String variable first, then pass the variable");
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
      return FunctionCall(term, *function);
    return NumericTerm(term);
  }

  // What the terms so far have written: at least least_, at most most_
  // characters (both at most 49).
  void Wrote(int least, int most) {
    least_ = std::min(kStringLength, least_ + least);
    most_ = std::min(kStringLength, most_ + most);
  }
  bool Fits(int length) const { return most_ + length <= kStringLength; }

  // '"' characters '"': one byte store per character, by its code 0..255.
  // Characters past 49 from the shortest text so far are never kept; when
  // the rest may still not fit (the length so far is not known), it is
  // copied from the data section as far as there is room.
  Outcome Literal(const std::string& term) {
    const std::size_t close = term.find(Q, 1);
    if (close == std::string::npos) return Stopped("Missing closing quote: " + term);
    if (close + 1 < term.size()) return Stopped("Unexpected:" + term.substr(close + 1));
    std::string text = term.substr(1, close - 1);
    if (text.size() > static_cast<std::size_t>(kStringLength))
      state_.Warning("Warning: String literal of " + NumText(static_cast<long>(text.size())) +
                     " characters cut to " + NumText(kStringLength) + ": a String holds at most " +
                     NumText(kStringLength) + " characters");
    text.resize(std::min(text.size(), static_cast<std::size_t>(kStringLength - least_)));
    const int length = static_cast<int>(text.size());
    if (Fits(length)) {
      for (char c : text) code_ += Instr("move.b", "#" + NumText(static_cast<unsigned char>(c)) + ",(a6)+");
    } else {
      code_ += Instr("lea.l", LiteralData(state_, text) + "(pc),a4");
      code_ += BoundedCopy(state_);
    }
    Wrote(length, length);
    return Outcome::Done;
  }

  // A String variable's text from a4 (at most 49 characters).
  void CopyVariable() {
    code_ += Fits(kStringLength) ? CopyLoop(state_) : BoundedCopy(state_);
    Wrote(0, kStringLength);
  }

  Outcome LocalVariable(const std::string& term, std::size_t index) {
    const VariableRecord local = state_.tables.locals[index];
    if (local.typeName == "String") {
      const long offset = LocalOffset(state_, index);
      code_ += Instr("move.l", "a7,a4");
      if (offset > 0) code_ += Instr("add.l", "#" + NumText(offset) + ",a4");
      if (local.indirect) code_ += Instr("move.l", "(a4),a4");
      CopyVariable();
      return Outcome::Done;
    }
    const Conversion* conversion = FindConversion(local.typeName);
    if (!conversion) return Stopped("Overloading not allowed there:" + term);
    if (!Fits(conversion->longestText)) return CutNumber(*conversion, term, local.typeName);
    Wrote(1, conversion->longestText);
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
      CopyVariable();
      return Outcome::Done;
    }
    const Conversion* conversion = FindConversion(global.typeName);
    if (!conversion) return Stopped("Overloading not allowed there:" + term);
    if (!Fits(conversion->longestText)) return CutNumber(*conversion, term, global.typeName);
    Wrote(1, conversion->longestText);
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
    if (type.empty()) {
      state_.Error("Undeclared:" + term);
      NoteUndeclaredTerm(state_, term);
      return Outcome::Stopped;
    }
    const Conversion* conversion = FindConversion(type);
    if (!conversion) return Stopped("Can't use a value of type " + type + " here: " + term);
    if (!Fits(conversion->longestText)) return CutNumber(*conversion, term, type);
    Wrote(1, conversion->longestText);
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

  // A number that may not fit: converted into a scratch text on the stack,
  // then copied as far as there is room. a0 and a6 are saved around the
  // value and the sprintf call, which change them.
  Outcome CutNumber(const Conversion& c, const std::string& term, const std::string& typeName) {
    MarkerScope scope(state_);
    code_ += Instr("move.l", "a0,-(a7)");
    code_ += Instr("move.l", "a6,-(a7)");
    if (!PushMarker(state_, "_sys", 4) || !PushMarker(state_, "_sys", 4)) return Outcome::Stopped;
    const Translation value = Value(c, term, typeName);
    if (!value.ok) return Outcome::NestedFailure;
    code_ += value.code;
    code_ += Instr("sub.l", "#" + NumText(kNumberScratch) + ",a7");
    code_ += Instr(c.move, "d1,-(a7)");
    code_ += Instr("pea.l", std::string(c.format) + "(pc)");
    code_ += Instr("move.l", "a7,a4");
    code_ += Instr("add.l", "#" + NumText(c.size + 4) + ",a4");
    code_ += Instr("move.l", "a4,-(a7)");
    code_ += Instr("ROM_CALL", "sprintf");
    code_ += Instr("add.l", "#" + NumText(c.argumentBytes) + ",a7");
    code_ += Instr("move.l", "a7,a4");
    code_ += Instr("move.l", NumText(kNumberScratch) + "(a7),a6");
    code_ += Instr("move.l", NumText(kNumberScratch + 4) + "(a7),a0");
    code_ += BoundedCopy(state_);
    code_ += Instr("add.l", "#" + NumText(kNumberScratch + 8) + ",a7");
    Wrote(1, c.longestText);
    return Outcome::Done;
  }

  // call = name "(" arguments ")". A call whose own form is wrong (no ")",
  // text after it, another number of arguments) ends the expression; the
  // terms after it would be pieces of the same call. A function whose text
  // may not fit writes into a buffer of its own, which is then copied as far
  // as there is room.
  Outcome FunctionCall(const std::string& term, const RoutineRecord& function) {
    std::vector<std::string> args;
    if (!CallArguments(state_, term, function, args)) return Outcome::Stopped;
    const int longest = LongestResult(function, args);
    if (Fits(longest)) {
      Wrote(0, longest);
      return Nested(StringFunctionCall(state_, args, function, depth_ + 1));
    }
    MarkerScope scope(state_);
    code_ += Instr("sub.l", "#" + NumText(kStringBytes) + ",a7");
    if (!PushMarker(state_, "_sysTempString", kStringBytes)) return Outcome::Stopped;
    code_ += Instr("move.l", "a0,-(a7)");
    code_ += Instr("move.l", "a6,-(a7)");
    if (!PushMarker(state_, "_sys", 4) || !PushMarker(state_, "_sys", 4)) return Outcome::Stopped;
    code_ += Instr("move.l", "a7,a6");
    code_ += Instr("add.l", "#8,a6");
    const Translation call = StringFunctionCall(state_, args, function, depth_ + 1);
    if (!call.ok) return Outcome::NestedFailure;
    code_ += call.code;
    code_ += Instr("move.b", "#0,(a6)");
    code_ += Instr("move.l", "(a7)+,a6");
    code_ += Instr("move.l", "(a7)+,a0");
    code_ += Instr("move.l", "a7,a4");
    code_ += BoundedCopy(state_);
    code_ += Instr("add.l", "#" + NumText(kStringBytes) + ",a7");
    Wrote(0, longest);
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
  int least_ = 0;
  int most_ = 0;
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
