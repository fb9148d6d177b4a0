#include "translator/name_suggestions.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>
#include <vector>

#include "expressions/name_lookup.h"
#include "translator/line_cases.h"
#include "translator/line_translator.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// What a statement looks like after its first word.
struct StatementShape {
  std::string rest;   // the text after the first word, blanks trimmed
  int arguments = 0;  // comma-separated items of the rest, 0 when empty
};

std::string Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

// Items of a comma-separated list at bracket depth 0 outside literals.
int CountArguments(std::string_view list) {
  if (Trim(list).empty()) return 0;
  int count = 1;
  long depth = 0;
  bool inLiteral = false;
  for (char c : list) {
    if (c == Q) inLiteral = !inLiteral;
    if (inLiteral) continue;
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) ++count;
  }
  return count;
}

bool StartsWithWord(const std::string& text, std::string_view word) {
  return text.starts_with(word) &&
         (text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\t');
}

bool HasWord(const std::string& text, std::string_view word) {
  const std::string padded = " " + Lower(text) + " ";
  return padded.find(" " + Lower(word) + " ") != std::string::npos;
}

// Keywords and statements a line starts with, and whether the rest of a
// line fits each.
struct LineWord {
  std::string_view word;
  bool (*fits)(const StatementShape&);
};
constexpr LineWord kLineWords[] = {
    {"Procedure", [](const StatementShape& s) { return !s.rest.empty(); }},
    {"Function", [](const StatementShape& s) { return HasWord(s.rest, "as"); }},
    {"Local", [](const StatementShape& s) { return HasWord(s.rest, "as"); }},
    {"Public", [](const StatementShape& s) { return HasWord(s.rest, "as"); }},
    {"Return", [](const StatementShape&) { return true; }},
    {"Type", [](const StatementShape& s) { return !s.rest.empty() && s.arguments == 1; }},
    {"EndType", [](const StatementShape& s) { return s.rest.empty(); }},
    {"If", [](const StatementShape& s) { return s.rest.ends_with("Then"); }},
    {"ElseIf", [](const StatementShape& s) { return s.rest.ends_with("Then"); }},
    {"Else", [](const StatementShape& s) { return s.rest.empty(); }},
    {"EndIf", [](const StatementShape& s) { return s.rest.empty(); }},
    {"For", [](const StatementShape& s) { return HasWord(s.rest, "To"); }},
    {"Next", [](const StatementShape& s) { return s.arguments <= 1; }},
    {"ExitFor", [](const StatementShape& s) { return s.rest.empty(); }},
    {"Do", [](const StatementShape& s) { return s.rest.empty() || StartsWithWord(s.rest, "While"); }},
    {"Loop", [](const StatementShape& s) { return s.rest.empty() || StartsWithWord(s.rest, "While"); }},
    {"ExitLoop", [](const StatementShape& s) { return s.rest.empty(); }},
    {"Quit", [](const StatementShape& s) { return s.rest.empty(); }},
    {"PutTile", [](const StatementShape& s) { return s.arguments == 3; }},
    {"DrawBitmap", [](const StatementShape& s) { return s.arguments == 1; }},
};

// Words of other BASICs (and of the calculator's own) that ZUB-Basic
// writes otherwise, with what to write and, where the name alone does not
// say it, how.
struct Habit {
  std::string_view word;
  std::string_view instead;
  std::string_view how;
};
constexpr Habit kStatementHabits[] = {
    {"Print", "Locate", "It writes a text at a position: Locate 1, 1, \"hi\", 1"},
    {"Disp", "Locate", "It writes a text at a position: Locate 1, 1, \"hi\", 1"},
    {"Output", "Locate", "It writes a text at a position: Locate 1, 1, \"hi\", 1"},
    {"Cls", "Clear", ""},
    {"Clr", "Clear", ""},
    {"ClrHome", "Clear", ""},
    {"ClrDraw", "Clear", ""},
    {"ClrIO", "Clear", ""},
    {"Pause", "WaitKey", ""},
    {"Sleep", "Wait", "It waits a number of ticks, 20 a second: Wait 20"},
};
constexpr Habit kFunctionHabits[] = {
    {"Rnd", "Random", "Random(n) gives a whole number from 0 to n - 1"},
    {"RandInt", "Random", "Random(n) gives a whole number from 0 to n - 1"},
    {"Inkey", "GetKey", ""},
    {"Inkey$", "GetKey", ""},
    {"Val", "ValInt", "Use ValLong for a Long"},
    {"Left$", "Left", ""},
    {"Right$", "Right", ""},
    {"Mid$", "Mid", ""},
};

const Habit* FindHabit(std::span<const Habit> habits, std::string_view word) {
  for (const Habit& h : habits)
    if (EqualsIgnoreCase(h.word, word)) return &h;
  return nullptr;
}

// The most a misspelling may differ from a name: one slip in a short
// word, two in a longer one.
int MaxDistance(std::string_view word) {
  return word.size() <= 4 ? 1 : 2;
}

struct Candidate {
  std::string name;
  std::string_view kind;  // "keyword", "procedure", "function"
  bool fits = false;
};

// The nearest candidate, then the one that fits the place, then the first
// listed; none beyond the word's allowance. A word of three letters or
// fewer is one slip away from too many names: only one that fits is named.
std::optional<Candidate> Nearest(std::string_view word, const std::vector<Candidate>& candidates) {
  std::optional<Candidate> best;
  int bestDistance = MaxDistance(word) + 1;
  for (const Candidate& c : candidates) {
    const int distance = SpellingDistance(word, c.name);
    if (distance == 0 || (word.size() <= 3 && !c.fits)) continue;
    if (distance < bestDistance || (best && distance == bestDistance && c.fits && !best->fits)) {
      best = c;
      bestDistance = distance;
    }
  }
  return best;
}

std::string DidYouMean(std::string_view word, std::string_view kind, std::string_view name,
                       std::string_view how = {}) {
  return Quoted(word) + " is not a " + std::string(kind) + ": did you mean " + Quoted(name) + "?" +
         (how.empty() ? "" : " " + std::string(how));
}

bool IsCompilerOnly(const RoutineRecord& routine) {
  return routine.builtin && (routine.name == "SaveScreen:" || routine.name == "RestoreScreen:");
}

// A whole number with leading zeros ("007", "-012"): no literal here.
std::optional<std::string> WithoutLeadingZeros(std::string_view term) {
  const bool negative = term.starts_with("-");
  const std::string_view digits = term.substr(negative ? 1 : 0);
  if (digits.size() < 2 || digits[0] != '0') return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(),
                   [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
    return std::nullopt;
  const auto first = digits.find_first_not_of('0');
  const std::string plain = first == std::string_view::npos ? "0" : std::string(digits.substr(first));
  return (negative && plain != "0" ? "-" : "") + plain;
}

}  // namespace

int SpellingDistance(std::string_view a, std::string_view b) {
  const std::string x = Lower(a), y = Lower(b);
  const std::size_t n = x.size(), m = y.size();
  std::vector<std::vector<int>> d(n + 1, std::vector<int>(m + 1));
  for (std::size_t i = 0; i <= n; ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= m; ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= n; ++i)
    for (std::size_t j = 1; j <= m; ++j) {
      const int cost = x[i - 1] == y[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[n][m];
}

bool NoteUnknownStatementWord(CompilerState& state, std::string_view statement) {
  const Pos start = SkipBlanks(statement, 1);
  const Pos end = FindWordEnd(statement, start);
  const std::string word = Slice(statement, start, end);
  if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return false;
  for (const LineWord& w : kLineWords)
    if (w.word == word) return false;
  if (FindProcedure(state.tables, word) || FindVariable(state.tables, word)) return false;

  if (EqualsIgnoreCase(word, "PutBitmap")) {
    state.Note(Quoted(word) +
               " is a reserved word but no statement: draw a bitmap with DrawBitmap name, or a picture with "
               "transparent pixels as a tile with PutTile x, y, name");
    return true;
  }
  if (const Habit* habit = FindHabit(kStatementHabits, word)) {
    state.Note(DidYouMean(word, "procedure", habit->instead, habit->how));
    return true;
  }

  StatementShape shape;
  shape.rest = Trim(From(statement, end));
  // A call written with brackets round its arguments: count inside them.
  std::string list = shape.rest;
  if (list.starts_with("(") && list.ends_with(")")) list = list.substr(1, list.size() - 2);
  shape.arguments = CountArguments(list);

  std::vector<Candidate> candidates;
  for (const LineWord& w : kLineWords) candidates.push_back({std::string(w.word), "keyword", w.fits(shape)});
  for (const RoutineRecord& r : state.tables.procedures)
    if (r.name != "_main:" && !IsCompilerOnly(r))
      candidates.push_back({CallName(r), "procedure", static_cast<int>(r.params.size()) == shape.arguments});
  const std::optional<Candidate> best = Nearest(word, candidates);
  if (!best) return false;
  state.Note(DidYouMean(word, best->kind, best->name));
  return true;
}

void NoteUndeclaredTerm(CompilerState& state, const std::string& term) {
  if (term.empty() || term.front() == Q) return;
  if (const auto number = WithoutLeadingZeros(term)) {
    state.Note(term + " is no number here: ZUB-Basic writes whole numbers without leading zeros (" + *number +
               ")");
    return;
  }
  const auto open = term.find('(');
  if (open == std::string::npos) {
    if (const RoutineRecord* function = FindFunction(state.tables, term)) {
      const std::string name = CallName(*function);
      state.Note(name + " is a function: " +
                 (function->params.empty() ? "call it with empty brackets, " + name + "()"
                                           : "call it with its arguments in brackets, " + name + "(...)"));
    }
    return;
  }
  const std::string word = Trim(term.substr(0, open));
  if (word.empty()) return;
  if (const RoutineRecord* procedure = FindProcedure(state.tables, word)) {
    state.Note(CallName(*procedure) +
               " is a procedure: it gives no value; call it as a statement of its own");
    return;
  }
  if (const Habit* habit = FindHabit(kFunctionHabits, word)) {
    state.Note(DidYouMean(word, "function", habit->instead, habit->how));
    return;
  }
  const std::size_t close = term.rfind(')');
  const int arguments = CountArguments(
      close == std::string::npos || close < open ? "" : term.substr(open + 1, close - open - 1));
  std::vector<Candidate> candidates;
  for (const RoutineRecord& f : state.tables.functions)
    candidates.push_back({CallName(f), "function", static_cast<int>(f.params.size()) == arguments});
  if (const std::optional<Candidate> best = Nearest(word, candidates))
    state.Note(DidYouMean(word, best->kind, best->name));
}

}  // namespace zub
