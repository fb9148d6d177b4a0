// Everything one compilation works on: listings, tables, flags, counters,
// and where in the source the translator is.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "translator/message_log.h"
#include "translator/project.h"
#include "translator/project_items.h"
#include "translator/symbol_tables.h"

namespace zub {

// Counters behind the generated label families ("Then1", "_sysloop3", ...).
// Each construct increases its counter before forming its labels.
struct LabelCounters {
  long thenLabel = 0;   // "Then"
  long elseLabel = 0;   // "Else"
  long elseIf = 0;      // "ElseIf"
  long endIf = 0;       // "EndIf"
  long doLoop = 0;      // "_sysdo"
  long loop = 0;        // "_sysloop", "_sysLoop"
  long etq = 0;         // "_sysetq", "etq", "parenEtq", "_sysMultEtq", ...
  long forLoop = 0;     // "_sysFor"
  long next = 0;        // "_sysNext"
  long library = 0;     // "nomem"
  long stringCopy = 0;  // "sys_strcpy"
};

// A line of the combined source, comment removed, leading blanks skipped.
struct SourceLine {
  std::string text;
  std::string module;  // file name of its module
  long line = 0;       // 1-based line number in that module
};

// A block statement whose body is being translated.
struct OpenBlock {
  std::string keyword;  // "If", "Do" or "For"
  long line = 0;        // line of its opening statement
  std::string exit;     // label just after a loop (ExitFor, ExitLoop); empty for If
};

// What a debugger needs of a translated routine: its label, its lines and
// its frame as the local table held it at the routine's end (parameters,
// return address, Locals).
struct RoutineFrame {
  std::string label;  // without ":"
  std::string module;
  long firstLine = 0;
  long lastLine = 0;
  std::vector<VariableRecord> frame;
};

struct CompilerState {
  CompilerState(MessageLog& log, ProjectSettings settings, const ProjectItems& items = NoItems())
      : log(log), settings(std::move(settings)), items(items) {}

  // The empty item table of a program without tiles and bitmaps.
  static const ProjectItems& NoItems();

  MessageLog& log;
  ProjectSettings settings;
  // The project's tiles and bitmaps; only read.
  const ProjectItems& items;

  std::string asmListing;
  std::string dataListing;
  bool error = false;
  long errors = 0;  // errors reported so far: did this step fail?

  SymbolTables tables;
  // The name of every Type block of the program, gathered before the
  // first pass: a routine header can tell a user type, wherever it is
  // defined, from a word that is no type at all.
  std::vector<std::string> typeNames;
  bool inProcedure = false;
  bool inFunction = false;
  bool inMain = false;
  int currentFunction = -1;  // index into tables.functions
  LabelCounters counters;
  // The first key test of each model (its key name and place), so that a
  // program built for a model whose keys it never tests can be warned.
  std::optional<SourceLine> firstTi89KeyTest;
  std::optional<SourceLine> firstTi92KeyTest;

  // The source line being translated; messages carry it.
  std::string module;
  long line = 0;
  // How many line translations are open inside each other (member
  // declarations, record assignments and implicit declarations translate
  // lines of their own); bounded so that no input recurses without end.
  int lineDepth = 0;

  // The block statements around the line, outermost first.
  std::vector<OpenBlock> openBlocks;

  // Every Public of the program was declared before the routines were
  // translated: a Public line met in the second pass adds nothing.
  bool globalsDeclared = false;
  // "Public name as type = value": the assignments that give the Publics
  // their initial values when the program starts, in source order, each
  // with the place of its declaration.
  std::vector<SourceLine> publicInitialisers;
  // The program ends with Quit somewhere: the main procedure keeps its stack
  // pointer in the data section for it.
  bool quitUsed = false;
  // The program uses the grayscale routine (a grayscale built-in or a
  // picture statement somewhere): it turns grayscale off wherever it ends.
  bool grayUsed = false;

  // Code text carries a mark line before the code of each source line
  // (translator/source_marks.h); the compile driver turns this on and takes
  // the marks out of the finished listing. The modules the marks name, by
  // number.
  bool markSourceLines = false;
  std::vector<std::string> markModules;
  // Each translated routine's frame, in order of translation.
  std::vector<RoutineFrame> routineFrames;

  // A message about the current line that fails the compilation.
  void Error(const std::string& text);
  // A message about the current line that does not.
  void Warning(const std::string& text);
  // What the message just reported means or what to write instead; shown
  // right after that message, at the current line.
  void Note(const std::string& text);
  void At(const SourceLine& source) {
    module = source.module;
    line = source.line;
  }
};

}  // namespace zub
