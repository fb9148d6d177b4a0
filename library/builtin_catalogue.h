// The catalogue of the built-in routines: for each, how the compiler
// declares it, its arguments with their types as people read them, what it
// returns, a one-line description and the section of the language guide
// that explains it. The compiler declares the built-ins from it; the
// desktop environment's completion, argument hints and help come from it;
// a test checks the guide's table against it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zub {

enum class BuiltinKind {
  Procedure,  // a statement: `Locate 1, 1, "x", 1`
  Function,   // in expressions, with parentheses: `Len(s)`
  Picture,    // a picture statement of a project (PutTile, DrawBitmap): no declaration
};

struct BuiltinEntry {
  std::string_view name;
  BuiltinKind kind;
  // The declaration the compiler makes, as if written after "Procedure "
  // or "Function "; empty for picture statements.
  std::string_view prototype;
  // "x as Integer, y as Integer, text as String, mode as Integer"; empty
  // when it takes none.
  std::string_view arguments;
  std::string_view result;  // "Integer", "Long", "String"; empty for procedures
  std::string_view description;
  std::string_view guideSection;  // the heading of its section in docs/guide.md
  bool forCompilerOnly = false;   // SaveScreen, RestoreScreen: a program may not call them
};

struct BuiltinArgument {
  std::string name;
  std::string type;
};

// Every built-in: the 27 declared routines in the order the compiler
// declares them, then the picture statements.
std::span<const BuiltinEntry> BuiltinCatalogue();

// The entry of `name` (compared without regard to case); null when none.
const BuiltinEntry* FindBuiltin(std::string_view name);

// The arguments of an entry, in order.
std::vector<BuiltinArgument> ArgumentsOf(const BuiltinEntry& entry);

// How a call is written, e.g. "Locate x, y, text, mode" or
// "Mid(text, start, count) as String".
std::string CallSignature(const BuiltinEntry& entry);

}  // namespace zub
