#include "translator/symbol_tables.h"

#include <gtest/gtest.h>

#include "translator/compiler_state.h"

namespace zub {
namespace {

RoutineRecord Named(std::string name) {
  RoutineRecord r;
  r.name = std::move(name);
  return r;
}

struct Fixture {
  MemoryLog log;
  CompilerState state{log, {}};
};

TEST(SymbolTables, ReservedWordsKeepTheirOrderAndMatchIgnoringCase) {
  EXPECT_EQ(kReservedWords.front(), "Return");
  EXPECT_EQ(kReservedWords[28], "Integer");
  EXPECT_EQ(kReservedWords.back(), "KEY92_ENTER2");
  Fixture f;
  CheckReservedWord(f.state, "loop");
  EXPECT_TRUE(f.state.error);
  EXPECT_EQ(f.log.messages.at(0).text, "Unacceptable variable name: \"loop\" is a reserved word");
  Fixture g;
  CheckReservedWord(g.state, "Score");
  EXPECT_FALSE(g.state.error);
  EXPECT_TRUE(g.log.messages.empty());
}

TEST(SymbolTables, DefinitionChecksReportButDoNotRefuse) {
  Fixture f;
  VariableRecord score{"Score", 2, "Integer", true, false};
  CheckVariableDefinition(f.state, "Score");
  AddLocal(f.state, score);
  CheckVariableDefinition(f.state, "score");
  AddLocal(f.state, score);
  EXPECT_EQ(f.log.text(), "Multiple definition of variable:score\n");
  EXPECT_EQ(f.state.tables.locals.size(), 2u);

  AddProcedure(f.state, Named("Wait:"));
  CheckProcedureDefinition(f.state, "wait:");
  EXPECT_TRUE(f.log.contains("Multiple definition of procedure:wait:"));
  CheckFunctionDefinition(f.state, "wait:");
  EXPECT_FALSE(f.log.contains("Multiple definition of function:wait:"));
}

TEST(SymbolTables, GlobalsAreNotCheckedAgainstEachOther) {
  Fixture f;
  AddGlobal(f.state, {"Total", 4, "Long", false, false});
  CheckVariableDefinition(f.state, "Total");
  EXPECT_FALSE(f.state.error);
}

TEST(SymbolTables, LookupsFollowTheirCaseRules) {
  Fixture f;
  AddGlobal(f.state, {"X", 4, "Long", false, false});
  AddLocal(f.state, {"x", 2, "Integer", true, false});
  AddFunction(f.state, Named("Twice:"));
  AddFunction(f.state, Named("twice:"));
  ASSERT_NE(FindVariable(f.state.tables, "X"), nullptr);
  EXPECT_EQ(FindVariable(f.state.tables, "X")->typeName, "Integer");  // locals first
  EXPECT_EQ(FindFunction(f.state.tables, "TWICE")->name, "Twice:");   // first match
  EXPECT_EQ(FindRoutineExact(f.state.tables.functions, "twice:")->name, "twice:");
  EXPECT_EQ(FindRoutineExact(f.state.tables.functions, "TWICE:"), nullptr);
}

TEST(SymbolTables, CapacitiesAreRefusedWithAMessage) {
  Fixture f;
  for (int i = 0; i < kMaxLocals; ++i)
    ASSERT_TRUE(AddLocal(f.state, {"v" + std::to_string(i), 2, "Integer", true, false}));
  EXPECT_FALSE(f.state.error);
  EXPECT_FALSE(AddLocal(f.state, {"one_more", 2, "Integer", true, false}));
  EXPECT_TRUE(f.state.error);
  EXPECT_EQ(f.state.tables.locals.size(), static_cast<std::size_t>(kMaxLocals));
  EXPECT_NE(f.log.text().find("Too many local variables"), std::string::npos);

  RoutineRecord routine;
  for (int i = 0; i < kMaxParameters; ++i)
    ASSERT_TRUE(AddParameter(f.state, routine, {"p", 2, "Integer", false, false}));
  EXPECT_FALSE(AddParameter(f.state, routine, {"p", 2, "Integer", false, false}));
  EXPECT_EQ(routine.params.size(), static_cast<std::size_t>(kMaxParameters));
}

}  // namespace
}  // namespace zub
