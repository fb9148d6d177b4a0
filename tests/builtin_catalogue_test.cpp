// The built-in catalogue against what the compiler declares and what the
// language guide says: one description of the built-ins, never two that
// drift apart.
#include "library/builtin_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "library/builtins.h"
#include "translator/compiler_state.h"

namespace zub {
namespace {

std::string Guide() {
  std::ifstream in(std::string(ZUB_SOURCE_DIR) + "/docs/guide.md", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The cells of a Markdown table row "| a | b |", trimmed.
std::vector<std::string> Cells(const std::string& row) {
  std::vector<std::string> cells;
  std::stringstream in(row.substr(1));
  for (std::string cell; std::getline(in, cell, '|');) {
    const auto first = cell.find_first_not_of(' ');
    const auto last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

// The parameters a routine was declared with, first to last.
std::vector<std::string> DeclaredTypes(const RoutineRecord& routine) {
  std::vector<std::string> types;
  for (const VariableRecord& p : routine.params)
    if (p.typeName == "Integer" || p.typeName == "Long" || p.typeName == "String")
      types.push_back(p.typeName);
  std::reverse(types.begin(), types.end());  // parameter 1 is the last declared
  return types;
}

TEST(BuiltinCatalogue, IsWhatTheCompilerDeclares) {
  MemoryLog log;
  CompilerState state(log, {});
  DeclareBuiltins(state);
  EXPECT_TRUE(log.messages.empty()) << log.text();
  std::set<std::string> declared;
  for (const auto* table : {&state.tables.procedures, &state.tables.functions})
    for (const RoutineRecord& routine : *table) {
      if (!routine.builtin) continue;
      const std::string name = routine.name.substr(0, routine.name.size() - 1);
      declared.insert(name);
      const BuiltinEntry* entry = FindBuiltin(name);
      ASSERT_NE(entry, nullptr) << name;
      EXPECT_EQ(entry->name, name);
      const bool function = table == &state.tables.functions;
      EXPECT_EQ(entry->kind, function ? BuiltinKind::Function : BuiltinKind::Procedure) << name;
      std::vector<std::string> types;
      for (const BuiltinArgument& argument : ArgumentsOf(*entry)) types.push_back(argument.type);
      EXPECT_EQ(DeclaredTypes(routine), types) << name;
      EXPECT_EQ(function ? routine.resultType : std::string(), std::string(entry->result)) << name;
    }
  EXPECT_EQ(declared.size(), 27u);
  for (const BuiltinEntry& entry : BuiltinCatalogue())
    EXPECT_EQ(declared.count(std::string(entry.name)) == 1, entry.kind != BuiltinKind::Picture) << entry.name;
}

// The guide's table of built-ins: a row for each, with its kind, the
// types of its arguments and its result; each entry's section exists.
TEST(BuiltinCatalogue, IsWhatTheGuideSays) {
  const std::string guide = Guide();
  std::set<std::string> rows;
  std::stringstream in(guide);
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("| `")) continue;
    const std::vector<std::string> cells = Cells(line);
    if (cells.size() < 5 || (cells[1] != "procedure" && cells[1] != "function")) continue;
    const std::string name = cells[0].substr(1, cells[0].size() - 2);
    const BuiltinEntry* entry = FindBuiltin(name);
    ASSERT_NE(entry, nullptr) << "the guide's table names " << name;
    rows.insert(name);
    EXPECT_EQ(cells[1], entry->kind == BuiltinKind::Function ? "function" : "procedure") << name;
    EXPECT_TRUE(cells[3].starts_with(std::string(entry->result))) << name << ": " << cells[3];
    EXPECT_EQ(cells[3].empty(), entry->result.empty()) << name;
    // "x, y as Integer; text as String": the types in the catalogue's order.
    std::string types;
    for (const BuiltinArgument& argument : ArgumentsOf(*entry))
      if (types.empty() || !types.ends_with(argument.type))
        types += (types.empty() ? "" : " ") + argument.type;
    std::string guideTypes;
    std::stringstream words(cells[2]);
    for (std::string word; words >> word;) {
      while (!word.empty() && !std::isalpha(static_cast<unsigned char>(word.back()))) word.pop_back();
      if (word == "Integer" || word == "Long" || word == "String")
        guideTypes += (guideTypes.empty() ? "" : " ") + word;
    }
    EXPECT_EQ(guideTypes, types) << name << ": " << cells[2];
  }
  for (const BuiltinEntry& entry : BuiltinCatalogue()) {
    if (entry.kind != BuiltinKind::Picture) {
      EXPECT_EQ(rows.count(std::string(entry.name)), 1u) << entry.name;
    }
    EXPECT_NE(guide.find("\n### " + std::string(entry.guideSection) + "\n"), std::string::npos) << entry.name;
    // The section names the built-in.
    EXPECT_NE(std::string(entry.guideSection).find(entry.name), std::string::npos) << entry.name;
    EXPECT_FALSE(entry.description.empty()) << entry.name;
  }
}

TEST(BuiltinCatalogue, WritesCallsAsTheyAreTyped) {
  const std::pair<const char*, const char*> cases[] = {
      {"Locate", "Locate x, y, text, mode"}, {"mid", "Mid(text, start, count) as String"},
      {"GetKey", "GetKey() as Integer"},     {"Clear", "Clear"},
      {"PutTile", "PutTile x, y, tile"},
  };
  for (const auto& [name, call] : cases) {
    const BuiltinEntry* entry = FindBuiltin(name);
    ASSERT_NE(entry, nullptr) << name;
    EXPECT_EQ(CallSignature(*entry), call);
  }
  EXPECT_EQ(FindBuiltin("Locat"), nullptr);
  EXPECT_EQ(FindBuiltin(""), nullptr);
  const auto arguments = ArgumentsOf(*FindBuiltin("Wait"));
  ASSERT_EQ(arguments.size(), 1u);
  EXPECT_EQ(arguments[0].name, "ticks");
  EXPECT_EQ(arguments[0].type, "Long");
}

}  // namespace
}  // namespace zub
