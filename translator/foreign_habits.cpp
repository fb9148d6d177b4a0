#include "translator/foreign_habits.h"

#include <algorithm>
#include <vector>

#include "translator/line_cases.h"
#include "translator/name_suggestions.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// The first two words of a statement (blanks inside literals do not
// separate); missing words are empty.
struct Opening {
  std::string first, second;
};
Opening FirstWords(std::string_view statement) {
  const Pos start = SkipBlanks(statement, 1);
  const Pos end = FindBlank(statement, start);
  const Pos next = SkipBlanks(statement, end);
  return {Slice(statement, start, end), Slice(statement, next, FindBlank(statement, next))};
}

// Statements opened by words of another language. The words are compared
// ignoring case: those languages do not mind it. An empty second word
// matches anything.
struct WordHabit {
  std::string_view first;
  std::string_view second;
  std::string_view note;
};
constexpr WordHabit kWordHabits[] = {
    {"Else", "If", "ZUB-Basic writes \"ElseIf\" as one word: ElseIf condition Then"},
    {"End", "If", "ZUB-Basic closes an If with \"EndIf\", one word"},
    {"Dim", "",
     "ZUB-Basic declares a variable with \"Local name as Integer\" inside a procedure or function, "
     "or \"Public name as Integer\" before the first routine of a module"},
    {"Wend", "", "ZUB-Basic ends a loop with \"Loop\": Do While condition ... Loop"},
    {"While", "", "ZUB-Basic writes this loop as \"Do While condition\" ... \"Loop\""},
    {"Loop", "Until", "ZUB-Basic has no Until: write \"Loop While Not (condition)\""},
    {"Do", "Until", "ZUB-Basic has no Until: write \"Do While Not (condition)\""},
};

// Operators of C found outside string literals.
struct OperatorHabit {
  std::string_view text;
  std::string_view note;
};
constexpr OperatorHabit kOperatorHabits[] = {
    {"==", "ZUB-Basic writes a single \"=\", to compare (If a = b Then) and to assign (a = b)"},
    {"!=", "ZUB-Basic writes \"not equal\" as \"<>\": If a <> b Then"},
    {"//", "ZUB-Basic comments start with an apostrophe: ' a comment"},
};

bool HasOutsideLiterals(std::string_view statement, std::string_view text) {
  bool inLiteral = false;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (statement[i] == Q) inLiteral = !inLiteral;
    if (!inLiteral && statement.substr(i, text.size()) == text) return true;
  }
  return false;
}

std::string Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Position of the first "(" outside string literals, or length + 1.
Pos FirstParen(std::string_view statement) {
  bool inLiteral = false;
  for (std::size_t i = 0; i < statement.size(); ++i) {
    if (statement[i] == Q) inLiteral = !inLiteral;
    if (!inLiteral && statement[i] == '(') return static_cast<Pos>(i) + 1;
  }
  return NotFound(statement);
}

// call-with-parentheses = procedure-name [blanks] "(" arguments ")"
// The note shows the call as ZUB-Basic writes it.
std::string ParenthesisedCallNote(const CompilerState& state, std::string_view statement) {
  const Pos open = FirstParen(statement);
  if (open > static_cast<Pos>(statement.size())) return {};
  const std::string name = Trimmed(Slice(statement, 1, open));
  if (name.empty() || name.find_first_of(" \t") != std::string::npos) return {};
  if (!FindProcedure(state.tables, name)) return {};
  if (FindCloseParen(statement, open + 1) != static_cast<Pos>(statement.size())) return {};
  const std::string arguments = Trimmed(Slice(statement, open + 1, static_cast<Pos>(statement.size())));
  return "ZUB-Basic calls a procedure without parentheses around its arguments: " + name +
         (arguments.empty() ? "" : " " + arguments);
}

}  // namespace

bool IsSpacedElseIf(std::string_view statement) {
  const Opening words = FirstWords(statement);
  return words.first == "Else" && words.second == "If";
}

void NoteForeignHabits(CompilerState& state, std::string_view statement) {
  const Opening words = FirstWords(statement);
  bool noted = false;
  for (const WordHabit& habit : kWordHabits) {
    if (!EqualsIgnoreCase(words.first, habit.first)) continue;
    if (!habit.second.empty() && !EqualsIgnoreCase(words.second, habit.second)) continue;
    state.Note(std::string(habit.note));
    noted = true;
  }
  for (const OperatorHabit& habit : kOperatorHabits)
    if (HasOutsideLiterals(statement, habit.text)) {
      state.Note(std::string(habit.note));
      noted = true;
    }
  if (const std::string call = ParenthesisedCallNote(state, statement); !call.empty()) {
    state.Note(call);
    noted = true;
  }
  if (!noted) NoteUnknownStatementWord(state, statement);
}

namespace {

struct Unsupported {
  std::string_view word;
  std::string_view instead;
};
constexpr Unsupported kUnsupported[] = {
    {"GoTo",
     "ZUB-Basic has no labels and jumps: repeat with Do While ... Loop or For ... Next, leave a loop "
     "with ExitLoop or ExitFor, and put shared code in a procedure"},
    {"Lbl",
     "ZUB-Basic has no labels and jumps: repeat with Do While ... Loop or For ... Next, leave a loop "
     "with ExitLoop or ExitFor, and put shared code in a procedure"},
    {"EndLoop", "a Do loop ends with \"Loop\" or \"Loop While condition\""},
};

}  // namespace

bool ReportUnsupportedStatement(CompilerState& state, std::string_view statement) {
  const std::string word = FirstWords(statement).first;
  for (const Unsupported& u : kUnsupported)
    if (word == u.word) {
      state.Error(Quoted(word) + " is not supported in ZUB-Basic");
      state.Note(std::string(u.instead));
      return true;
    }
  return false;
}

}  // namespace zub
