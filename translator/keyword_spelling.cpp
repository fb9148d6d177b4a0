#include "translator/keyword_spelling.h"

#include <string_view>

#include "translator/line_cases.h"
#include "translator/line_translator.h"
#include "translator/routine_headers.h"
#include "translator/text_helpers.h"

namespace zub {

namespace {

// The words a line can start with, spelled as the language wants them.
constexpr std::string_view kLineKeywords[] = {
    "Procedure", "Function", "Local",    "Public",  "Return", "Type", "EndType",
    "If",        "ElseIf",   "Else",     "EndIf",   "For",    "Next", "ExitFor",
    "Do",        "Loop",     "ExitLoop", "EndLoop", "Quit",   "Lbl",  "GoTo",
};

// The keyword that `word` misspells by case, or an empty view.
std::string_view Misspelled(std::string_view word) {
  for (auto keyword : kLineKeywords)
    if (word != keyword && EqualsIgnoreCase(word, keyword)) return keyword;
  return {};
}

// A warning about the first word of `line`, if it has one; true when given.
bool WarnKeyword(CompilerState& state, const std::string& word) {
  const std::string_view keyword = Misspelled(word);
  if (keyword.empty() || FindProcedure(state.tables, word)) return false;
  state.Warning(Quoted(word) + " is not a keyword: keywords are case-sensitive, write " + Quoted(keyword));
  return true;
}

void WarnMainName(CompilerState& state, const std::string& line) {
  const std::string name = HeaderName(line);
  if (!IsMainName(name) && (EqualsIgnoreCase(name, "MAIN:") || EqualsIgnoreCase(name, "MAIN")))
    state.Warning(Quoted(name) + " is not the main procedure: its name is case-sensitive, write " +
                  Quoted("MAIN:"));
}

}  // namespace

void WarnMisspelledKeywords(CompilerState& state, const std::vector<SourceLine>& source) {
  bool inType = false;
  for (const auto& line : source) {
    state.At(line);
    const std::string word = FirstWord(line.text);
    if (inType) {
      if (word == "EndType")
        inType = false;
      else if (Misspelled(word) == "EndType")
        WarnKeyword(state, word);
      continue;
    }
    if (word == "Type") {
      inType = true;
      continue;
    }
    if (WarnKeyword(state, word)) continue;
    if (EqualsIgnoreCase(word, "Procedure")) WarnMainName(state, line.text);
  }
}

}  // namespace zub
