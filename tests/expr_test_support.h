// Shared by the expression tests: a compilation state with declared
// variables and functions, and expected code written compactly.
#pragma once

#include <string>
#include <string_view>

#include "expressions/expressions.h"
#include "translator/compiler_state.h"
#include "translator/routine_headers.h"
#include "translator/symbol_tables.h"

namespace zub::testing_support {

inline int SizeOf(std::string_view type) {
  if (type == "Integer") return 2;
  if (type == "Long") return 4;
  if (type == "String") return 50;
  return 0;
}

struct Env {
  MemoryLog log;
  CompilerState state{log, {}};

  // A Local variable (frame entry) of a basic type.
  Env& Local(const std::string& name, const std::string& type) {
    AddLocal(state, {name, SizeOf(type), type, true, false});
    return *this;
  }
  // A String parameter: 4 bytes holding the buffer's address.
  Env& StringParam(const std::string& name) {
    AddLocal(state, {name, 4, "String", false, true});
    return *this;
  }
  Env& Marker(int size) {
    AddLocal(state, {"", size, "system", false, false});
    return *this;
  }
  Env& Global(const std::string& name, const std::string& type) {
    AddGlobal(state, {name, SizeOf(type), type, false, false});
    return *this;
  }
  // header: the text after "Function ", as a program writes it.
  Env& Function(const std::string& header) {
    DeclareFunctionHeader(state, "Function " + header);
    return *this;
  }
  std::string Messages() const { return log.text(); }
  std::size_t Locals() const { return state.tables.locals.size(); }
};

// Expected code written as "mnemonic operands" lines separated by " / ":
// "name:" is a label line, "~" an empty line. Each instruction becomes TAB,
// mnemonic, TAB, operands, CR LF.
inline std::string Lines(std::string_view text) {
  std::string out;
  while (!text.empty()) {
    const std::size_t cut = text.find(" / ");
    std::string_view line = text.substr(0, cut);
    text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 3);
    if (line == "~") {
      out += "\r\n";
    } else if (line.back() == ':') {
      out += std::string(line) + "\r\n";
    } else {
      const std::size_t blank = line.find(' ');
      out += "\t" + std::string(line.substr(0, blank));
      if (blank != std::string_view::npos) out += "\t" + std::string(line.substr(blank + 1));
      out += "\r\n";
    }
  }
  return out;
}

}  // namespace zub::testing_support
