// Translation of whole programs into the assembly listing: the fixed head
// and tail, the program skeleton, and where messages point.
#include <gtest/gtest.h>

#include "library/builtins.h"
#include "translator/compiler.h"
#include "translator/compiler_state.h"
#include "translator/module_scanner.h"
#include "translator/routine_headers.h"

namespace zub {
namespace {

// Compiles without writing files; the listing and the log stay readable.
struct Compilation {
  explicit Compilation(std::initializer_list<TextModules::Module> modules, ProjectSettings settings = {}) {
    settings.ti89 = settings.ti92p = false;
    TextModules source{std::vector<TextModules::Module>(modules)};
    Compiler compiler(log);
    written = compiler.Compile(source, settings);
    listing = compiler.asmListing();
  }
  MemoryLog log;
  bool written = false;
  std::string listing;
};

const std::string kHead =
    "\r\n\r\n;Made with ZUB\r\n\r\n\tinclude \"os.h\"\r\n\txdef _main\r\n\txdef _nostub\r\n"
    "\txdef _ti89\r\n\txdef _ti92plus\r\n\r\n\r\n\r\n\r\n;beginning of program\r\n\r\n";

TEST(Listing, HeadNamesTheTargets) {
  ProjectSettings both;
  EXPECT_EQ(ListingHead(both), kHead);
  ProjectSettings only92;
  only92.ti89 = false;
  const std::string head = ListingHead(only92);
  EXPECT_EQ(head.find("xdef _ti89"), std::string::npos);
  EXPECT_NE(head.find("\txdef _ti92plus\r\n"), std::string::npos);
  ProjectSettings none;
  none.ti89 = none.ti92p = false;
  EXPECT_EQ(ListingHead(none).find("_ti9"), std::string::npos);
  EXPECT_EQ(ListingHead(none).find("_ti8"), std::string::npos);
}

TEST(Listing, TailHoldsFormatsCommentAndEnd) {
  ProjectSettings settings;
  settings.comment = "My game";
  EXPECT_EQ(DataSectionTail(settings),
            "\r\n\r\n_sysiformat\tdc.b \"%i\",0\r\n_syslformat\tdc.b \"%li\",0\r\n"
            "_comment\tdc.b \"My game\",0\r\nEND");
}

TEST(Skeleton, MainComesFirstWrappedInSaveAndRestoreScreen) {
  Compilation c({{"game.zub", "Procedure Helper\r\nProcedure MAIN:\r\n  Helper\r\n"}});
  ASSERT_FALSE(c.log.contains("Compilation FAILED..")) << c.log.text();
  const auto main = c.listing.find("_main:\r\n");
  const auto helper = c.listing.find("Helper:\r\n");
  ASSERT_NE(main, std::string::npos);
  ASSERT_NE(helper, std::string::npos);
  EXPECT_LT(main, helper);
  // SaveScreen right after the label, the call, then RestoreScreen's exit.
  EXPECT_EQ(c.listing.find("_main:\r\n\tmovem.l d3-d7/a2-a6,-(a7)\r\n\tpea.l 3840\r\n"), main);
  EXPECT_NE(c.listing.find("\tbsr\tHelper\r\n"), std::string::npos);
  EXPECT_NE(c.listing.find("nomem1:\r\n\taddq.l #4,a7\r\n\tmovem.l (a7)+,d3-d7/a2-a6\r\n\trts\r\n"),
            std::string::npos);
  EXPECT_NE(c.listing.find("Helper:\r\n\trts\r\n"), std::string::npos);
  // The data section follows the code: its opening blank lines, then the tail.
  EXPECT_TRUE(c.listing.ends_with(";END of program\r\n\r\n\r\n" + DataSectionTail({})));
}

TEST(Skeleton, ModulesEndTheirLastRoutine) {
  // Without END_OF_MODULE between them, "Clear" would be in Helper's body.
  Compilation c({{"a.zub", "Procedure MAIN:\nHelper\n"}, {"b.zub", "Procedure Helper\nClear\n"}});
  ASSERT_FALSE(c.log.contains("Compilation FAILED..")) << c.log.text();
  EXPECT_NE(c.listing.find("Helper:\r\n\tROM_CALL\tScreenClear\r\n\trts\r\n"), std::string::npos);
}

// Every Public is declared before the first routine is translated, once:
// a routine of an earlier module writes the global, not a Local of its own.
TEST(Skeleton, PublicsOfLaterModulesAreSeenEverywhere) {
  Compilation c({{"a.zub", "Procedure MAIN:\r\n  total = 7\r\n"},
                 {"b.zub", "Public total as Long\r\nProcedure Keep\r\n  Public kept as Integer\r\n"}});
  ASSERT_FALSE(c.log.contains("Compilation FAILED..")) << c.log.text();
  EXPECT_NE(c.listing.find("\tmove.l\td1,total\r\n"), std::string::npos) << c.listing;
  EXPECT_EQ(c.listing.find("sub.l\t#4,a7"), std::string::npos) << "no Local total";
  EXPECT_NE(c.listing.find(";END of program\r\n\r\n\r\ntotal\tds\t4\r\nkept\tds\t2\r\n\r\n"),
            std::string::npos)
      << c.listing;
  std::vector<std::string> warnings;
  for (const auto& m : c.log.messages)
    if (m.severity == Severity::Warning)
      warnings.push_back(m.module + ":" + std::to_string(m.line) + " " + m.text);
  EXPECT_EQ(warnings, (std::vector<std::string>{"b.zub:3 Warning: Public declaration in a procedure: kept"}));
}

TEST(Skeleton, MessagesCarryModuleAndLine) {
  Compilation c({{"a.zub", "Procedure MAIN:\r\n"}, {"b.zub", "\r\nProcedure Foo\r\n\r\n  Foo 1, 2\r\n"}});
  ASSERT_TRUE(c.log.contains("Compilation FAILED.."));
  bool found = false;
  for (const auto& m : c.log.messages)
    if (m.severity == Severity::Error && m.module == "b.zub") {
      EXPECT_EQ(m.line, 4);
      found = true;
    }
  EXPECT_TRUE(found) << c.log.text();
}

TEST(Skeleton, TypeWithoutEndTypeEndsScanningWithOneMessage) {
  Compilation c({{"a.zub", "Procedure MAIN:\nType Point\n x as Integer\n"}});
  int count = 0;
  for (const auto& m : c.log.messages) count += m.text == "ERROR:Type without EndType";
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(c.log.contains("Compilation FAILED.."));
}

TEST(Skeleton, ProgramWithoutMainIsAnError) {
  for (const char* text : {"", "Procedure Helper\n", "Procedure main:\n"}) {
    Compilation c({{"a.zub", text}});
    EXPECT_TRUE(c.log.contains("Compilation FAILED..")) << text;
    EXPECT_NE(c.log.text().find("No main procedure"), std::string::npos) << text;
  }
}

TEST(Skeleton, MainProcedureTakesNoArguments) {
  Compilation c({{"a.zub", "Procedure MAIN:(a as Integer)\n"}});
  int count = 0;
  for (const auto& m : c.log.messages) count += m.text == "Main procedure doesn't accept any arguments";
  EXPECT_EQ(count, 2);  // once per pass
}

TEST(Source, CommentsAndBlanksAreDroppedOutsideLiterals) {
  TextModules modules(std::vector<TextModules::Module>{
      {"m.zub", "  x = 1 ' set x\r\n\t\r\n' only a comment\r\ns = \"it's\" 'c\r\n"}});
  const auto lines = GatherSource(modules);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].text, "x = 1");
  EXPECT_EQ(lines[0].line, 1);
  EXPECT_EQ(lines[1].text, "s = \"it's\"");
  EXPECT_EQ(lines[1].line, 4);
  EXPECT_EQ(lines[2].text, "END_OF_MODULE");
}

TEST(Headers, ParametersAreStoredLastFirst) {
  MemoryLog log;
  CompilerState state(log, {});
  ASSERT_TRUE(DeclareProcedureHeader(state, "Procedure Move(a as Integer, b as Long, s as String)"));
  const auto& p = state.tables.procedures.back();
  EXPECT_EQ(p.name, "Move:");
  ASSERT_EQ(p.params.size(), 3u);
  EXPECT_EQ(p.params[0].name, "s");
  EXPECT_TRUE(p.params[0].indirect);
  EXPECT_EQ(p.params[1].name, "b");
  EXPECT_EQ(p.params[1].size, 4);
  EXPECT_EQ(p.params[2].name, "a");
  EXPECT_EQ(p.stringParams, 1);

  // The frame: parameters, then the return address.
  TranslateProcedureHeader(state, "Procedure Move(a as Integer, b as Long, s as String)");
  ASSERT_EQ(state.tables.locals.size(), 4u);
  EXPECT_EQ(state.tables.locals[3].typeName, "bsr");
}

TEST(Headers, MalformedHeadersAreReported) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"Procedure P x", "Unexpected:x"},
      {"Procedure P(a as Integer", "Missing: \")\""},
      {"Procedure P(a Integer)", "Expected: \"as\""},
      {"Procedure P(a as Float)", "Unknown type:Float"},
      {"Procedure P(a as Integer x)", "Unexpected: x"},
      {"Function F as Integer", "Unexpected:as Integer"},
      {"Function F() Integer", "Expected word : \"as\""},
      {"Function F() as Float", "Unknown type:Float  for F function"},
      {"Procedure Wait", "Multiple definition of procedure:Wait:"},
  };
  for (const auto& c : cases) {
    MemoryLog log;
    CompilerState state(log, {});
    DeclareBuiltins(state);
    const std::string line = c.line;
    if (line.starts_with("Function"))
      DeclareFunctionHeader(state, line);
    else
      DeclareProcedureHeader(state, line);
    EXPECT_TRUE(log.contains(c.message)) << c.line << " gave:\n" << log.text();
  }
}

TEST(Headers, FunctionResultTypes) {
  MemoryLog log;
  CompilerState state(log, {});
  DeclareFunctionHeader(state, "Function Name(n as Integer) as String");
  DeclareFunctionHeader(state, "Function Sum() as Long");
  EXPECT_EQ(state.tables.functions[0].resultSize, 4);
  EXPECT_EQ(state.tables.functions[0].resultType, "String");
  EXPECT_EQ(state.tables.functions[1].resultSize, 4);
  TranslateFunctionHeader(state, "Function Name(n as Integer) as String");
  ASSERT_EQ(state.tables.locals.size(), 3u);
  EXPECT_EQ(state.tables.locals[0].typeName, "@res");
  EXPECT_EQ(state.currentFunction, 0);
}

std::vector<Message> Errors(const MemoryLog& log) {
  std::vector<Message> out;
  for (const Message& m : log.messages)
    if (m.severity == Severity::Error && !m.text.starts_with("Assembly FAILED")) out.push_back(m);
  return out;
}

// Many editors start a UTF-8 file with a byte-order mark: it is no part of
// the first line.
TEST(Source, ByteOrderMarkIsSkipped) {
  const std::string bom = "\xEF\xBB\xBF";
  const Compilation plain({{"m.zub", "Procedure MAIN:\r\n  Clear\r\n"}});
  const Compilation marked({{"m.zub", bom + "Procedure MAIN:\r\n  Clear\r\n"}});
  EXPECT_TRUE(Errors(marked.log).empty()) << marked.log.text();
  EXPECT_EQ(marked.listing, plain.listing);
  // Only at the start of a module: elsewhere it is text like any other.
  const Compilation inside({{"m.zub", "Procedure MAIN:\r\n" + bom + "  Clear\r\n"}});
  EXPECT_FALSE(Errors(inside.log).empty());
}

// --- Size limits -------------------------------------------------------------

std::string ManyIfs(int count) {
  std::string text = "Procedure MAIN:\r\n  Local a as Integer\r\n  a = 0\r\n";
  for (int i = 0; i < count; ++i)
    text += "  If a = " + std::to_string(i) + " Then\r\n    a = a + 1\r\n  EndIf\r\n";
  return text;
}

// Labels and relocations are as many as a program that fits needs; the
// image's size is the one limit, reported once, where it is passed.
TEST(Limits, TheImageSizeIsTheOnlyLimitOfAProgram) {
  const Compilation fits({{"m.zub", ManyIfs(1400)}});  // about 28 KB, 2800 labels
  EXPECT_TRUE(Errors(fits.log).empty()) << fits.log.text();

  const Compilation large({{"m.zub", ManyIfs(3000)}});
  const std::vector<Message> errors = Errors(large.log);
  ASSERT_EQ(errors.size(), 1u) << large.log.text();
  EXPECT_TRUE(errors[0].text.starts_with("Program too large: ")) << errors[0].text;
  EXPECT_EQ(errors[0].module, "m.zub");
  // The line of an If (each takes 20 bytes: about the 1600th).
  EXPECT_GT(errors[0].line, 4000);
  EXPECT_LT(errors[0].line, 5500);
}

}  // namespace
}  // namespace zub
