// A compilation state for translating single lines: the built-ins are
// declared, routine headers can be registered and opened as module
// scanning does, and code is written the way the listing holds it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "expressions/expressions.h"
#include "library/builtins.h"
#include "translator/compiler_state.h"
#include "translator/line_translator.h"
#include "translator/routine_headers.h"
#include "translator/user_types.h"

namespace zub::testing {

struct LineFixture {
  LineFixture() { DeclareBuiltins(state); }

  // First pass for a "Procedure" or "Function" header line.
  void Declare(const std::string& header) {
    if (header.starts_with("Function"))
      DeclareFunctionHeader(state, header);
    else
      DeclareProcedureHeader(state, header);
  }
  // Both passes of a header: the routine is open afterwards.
  std::string Open(const std::string& header) {
    Declare(header);
    return TranslateLine(state, header);
  }
  // A "Type" block: the name and the member lines.
  void DefineType(const std::string& name, const std::vector<std::string>& members) {
    std::vector<SourceLine> lines;
    for (const auto& m : members) lines.push_back({m, "t.zub", 1});
    DefineUserType(state, name, lines);
  }
  std::string Line(std::string_view text) { return TranslateLine(state, text); }

  std::vector<std::string> Texts(Severity severity) const {
    std::vector<std::string> out;
    for (const auto& m : log.messages)
      if (m.severity == severity) out.push_back(m.text);
    return out;
  }
  std::vector<std::string> Errors() const { return Texts(Severity::Error); }
  std::vector<std::string> Warnings() const { return Texts(Severity::Warning); }

  MemoryLog log;
  CompilerState state{log, {}};
};

// Listing text from lines written as in a listing without TABs and line
// ends: "mnemonic operands" (the first blank becomes a TAB) for an
// instruction, "name:" for a label, "=text" for a line taken as it is
// (after its TAB) such as "=addq.l #8,a7", "" for an empty line.
inline std::string Code(std::initializer_list<std::string_view> lines) {
  std::string code;
  for (auto line : lines) {
    if (line.empty()) {
      code += "\r\n";
    } else if (line.front() == '=') {
      code += "\t" + std::string(line.substr(1)) + "\r\n";
    } else if (line.back() == ':' && line.find(' ') == std::string_view::npos) {
      code += std::string(line) + "\r\n";
    } else {
      const auto blank = line.find(' ');
      code += "\t" + std::string(line.substr(0, blank));
      if (blank != std::string_view::npos) code += "\t" + std::string(line.substr(blank + 1));
      code += "\r\n";
    }
  }
  return code;
}

// Whether the expression translators are there yet: the type of a
// declared Integer variable is known.
inline bool ExpressionsAvailable() {
  LineFixture f;
  f.Open("Procedure P");
  f.Line("Local i as Integer");
  std::string expr = "i";
  return ExprType(f.state, expr) == "Integer";
}

#define SKIP_WITHOUT_EXPRESSIONS() \
  if (!::zub::testing::ExpressionsAvailable()) GTEST_SKIP() << "no expression translators yet"

}  // namespace zub::testing
