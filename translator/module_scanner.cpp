#include "translator/module_scanner.h"

#include "library/builtins.h"
#include "statements/block_translator.h"
#include "statements/conditions.h"
#include "translator/foreign_habits.h"
#include "translator/keyword_spelling.h"
#include "translator/line_cases.h"
#include "translator/line_translator.h"
#include "translator/program_end.h"
#include "translator/routine_headers.h"
#include "translator/source_limits.h"
#include "translator/source_marks.h"
#include "translator/stack_frame.h"
#include "translator/text_helpers.h"
#include "translator/user_types.h"

namespace zub {

namespace {

// One line as the scanner sees it: from the first non-blank to the end,
// without a comment (a "'" outside string literals) or trailing blanks.
std::string CleanLine(std::string_view raw) {
  std::string_view text = raw;
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  bool inLiteral = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == Q) inLiteral = !inLiteral;
    if (text[i] == '\'' && !inLiteral) {
      text = text.substr(0, i);
      break;
    }
  }
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return std::string(text.substr(first, last - first + 1));
}

// "Type" blanks name
std::string TypeName(const std::string& line) {
  const Pos start = SkipBlanks(line, FindBlank(line, 1));
  return Slice(line, start, FindBlank(line, start));
}

bool StartsRoutine(const std::string& word) {
  return word == "Procedure" || word == "Function";
}

// First pass: routine headers and Type blocks. False when a Type block is
// left open, which ends scanning.
bool RegisterDeclarations(CompilerState& state, const std::vector<SourceLine>& source) {
  state.typeNames.clear();
  for (const SourceLine& line : source)
    if (FirstWord(line.text) == "Type") state.typeNames.push_back(TypeName(line.text));
  for (std::size_t i = 0; i < source.size(); ++i) {
    const SourceLine& line = source[i];
    state.At(line);
    const std::string word = FirstWord(line.text);
    if (word == "Procedure") {
      DeclareProcedureHeader(state, line.text);
    } else if (word == "Function") {
      DeclareFunctionHeader(state, line.text);
    } else if (word == "Type") {
      const std::string typeName = TypeName(line.text);
      std::vector<SourceLine> members;
      std::size_t j = i + 1;
      while (j < source.size() && FirstWord(source[j].text) != "EndType") members.push_back(source[j++]);
      if (j == source.size()) {
        state.Error("ERROR:Type without EndType");
        return false;
      }
      DefineUserType(state, typeName, members);
      i = j;
    }
  }
  return true;
}

// Whether the routine whose header is `line` was refused in the first pass.
bool RejectedRoutine(const CompilerState& state, const std::string& line) {
  const bool procedure = FirstWord(line) == "Procedure";
  const RoutineRecord* routine =
      FindRoutineExact(procedure ? state.tables.procedures : state.tables.functions,
                       StoredRoutineName(HeaderName(line), procedure));
  return routine && routine->rejected;
}

// Declares every Public of the program, in source order, before any routine
// is translated, so that each routine sees them all whatever the order of
// its module. Lines of Type blocks are members, not declarations. A Public
// within a routine's body keeps the warning that says so.
void DeclareGlobals(CompilerState& state, const std::vector<SourceLine>& source) {
  for (std::size_t i = 0; i < source.size(); ++i) {
    const SourceLine& line = source[i];
    const std::string word = FirstWord(line.text);
    if (word == "Type") {
      while (i + 1 < source.size() && FirstWord(source[i + 1].text) != "EndType") ++i;
    } else if (StartsRoutine(word)) {
      state.inProcedure = word == "Procedure";
      state.inFunction = word == "Function";
    } else if (word == "END_OF_MODULE") {
      state.inProcedure = state.inFunction = false;
    } else if (word == "Public") {
      state.At(line);
      TranslateLine(state, line.text);
    }
  }
  state.inProcedure = state.inFunction = false;
  state.globalsDeclared = true;
}

struct ProgramText {
  std::string main;        // the main procedure, first in the program
  std::string procedures;  // every other routine, in source order
};

// Whether the last line of a body is "Return" with a value: the end of the
// body is then never reached.
bool EndsWithReturnOfValue(const std::vector<SourceLine>& body) {
  if (body.empty()) return false;
  const std::string& last = body.back().text;
  return FirstWord(last) == "Return" && SkipBlanks(last, FindBlank(last, 1)) <= static_cast<Pos>(last.size());
}

// Translates the routine whose header is source[i]; returns the index of
// the line after its body.
std::size_t TranslateRoutine(CompilerState& state, const std::vector<SourceLine>& source, std::size_t i,
                             ProgramText& program) {
  const SourceLine& header = source[i];
  state.At(header);
  const bool isMain = FirstWord(header.text) == "Procedure" && IsMainName(HeaderName(header.text));
  std::string code = SourceMark(state, header);
  const std::string headerCode = TranslateLine(state, header.text);
  code += headerCode;
  if (isMain) code += StartProgramCode(state);

  std::vector<SourceLine> body;
  std::size_t j = i + 1;
  for (; j < source.size(); ++j) {
    const std::string word = FirstWord(source[j].text);
    if (StartsRoutine(word) || word == "END_OF_MODULE") break;
    body.push_back(source[j]);
  }
  // A routine has no closing line: the code after the body, which releases
  // the locals and returns, goes with its header.
  const bool rejected = RejectedRoutine(state, header.text);
  if (!rejected) code += BlockInterpr(state, body);
  code += SourceMark(state, header);
  if (!rejected && !EndsWithReturnOfValue(body)) code += StringFunctionEnd(state);
  if (const std::size_t colon = headerCode.find(':'); colon != std::string::npos && !rejected)
    state.routineFrames.push_back({headerCode.substr(0, colon), header.module, header.line,
                                   body.empty() ? header.line : body.back().line, state.tables.locals});
  code += LocalsRelease(state);
  if (isMain) {
    program.main += code;
    program.main += EndProgramCode(state);
  } else {
    code += Instr("rts");
    program.procedures += code;
  }
  return j;
}

}  // namespace

std::vector<SourceLine> GatherSource(ModuleSource& modules) {
  std::vector<SourceLine> source;
  for (std::size_t m = 0; m < modules.count(); ++m) {
    modules.beforeRead(m);
    const std::string name = modules.name(m);
    std::string text = modules.text(m);
    modules.afterRead(m);
    // A UTF-8 byte-order mark, which many editors write, is no text.
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    long number = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      ++number;
      std::string line = CleanLine(std::string_view(text).substr(start, end - start));
      if (!line.empty()) source.push_back({std::move(line), name, number});
      start = end + 1;
    }
    source.push_back({"END_OF_MODULE", name, number + 1});
  }
  return source;
}

void ScanModules(CompilerState& state, const std::vector<SourceLine>& source) {
  state.tables.reset();
  state.routineFrames.clear();
  state.inProcedure = state.inFunction = state.inMain = false;
  state.currentFunction = -1;
  state.counters = {};
  state.openBlocks.clear();
  state.globalsDeclared = false;
  state.quitUsed = false;
  state.publicInitialisers.clear();
  state.grayUsed = false;
  DeclareBuiltins(state);
  state.asmListing += CRLF;
  if (!CheckSourceLimits(state, source)) return;

  const bool registered = RegisterDeclarations(state, source);
  WarnMisspelledKeywords(state, source);
  if (!registered) return;
  if (!FindRoutineExact(state.tables.procedures, "_main:")) {
    state.module.clear();
    state.line = 0;
    state.Error("No main procedure: the program starts at \"Procedure MAIN:\"");
  }
  DeclareGlobals(state, source);
  ReserveQuitStack(state, source);
  FindGrayscaleUse(state, source);

  ProgramText program;
  bool inType = false;  // member lines of a Type block are no statements
  for (std::size_t i = 0; i < source.size();) {
    const SourceLine& line = source[i];
    const std::string word = FirstWord(line.text);
    if (word == "Type" || word == "EndType") inType = word == "Type";
    if (StartsRoutine(word)) {
      i = TranslateRoutine(state, source, i, program);
      continue;
    }
    state.At(line);
    if (word == "END_OF_MODULE") {
      TranslateLine(state, line.text);
    } else if (word == "Public") {
      state.asmListing += TranslateLine(state, line.text);
      state.asmListing += CRLF;
    } else if (!inType && EqualsIgnoreCase(word, "Dim")) {
      // Any other line before the first routine is skipped; a declaration
      // in another BASIC's words would be lost without a word.
      state.Error("Syntax Error:" + line.text);
      NoteForeignHabits(state, line.text);
    }
    ++i;
  }
  state.asmListing += program.main;
  state.asmListing += program.procedures;
  WarnAboutKeyModels(state);
}

}  // namespace zub
