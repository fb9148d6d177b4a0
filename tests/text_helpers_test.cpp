#include "translator/text_helpers.h"

#include <gtest/gtest.h>

#include "translator/compiler_state.h"
#include "translator/stack_frame.h"

namespace zub {
namespace {

TEST(TextHelpers, SearchesReturnOneBasedPositionsOrLengthPlusOne) {
  const std::string print = "Print \"a b\"";  // 11 characters, a blank inside the literal
  struct Case {
    const char* what;
    Pos got;
    Pos want;
  } cases[] = {
      {"blanks only", SkipBlanks("  \t ", 1), 5},
      {"start beyond end", SkipBlanks("ab", 9), 3},
      {"skip to word", SkipBlanks("  x", 1), 3},
      {"blank after word", FindBlank(print, 1), 6},
      {"blank inside literal skipped", FindBlank(print, 7), 12},
      {"word end at paren", FindWordEnd("Foo(1)", 1), 4},
      {"arg end at comma", FindArgEnd("a,b", 1), 2},
      {"arg end at paren", FindArgEnd("ab)", 1), 3},
      {"arg end not in literal", FindArgEnd("\"a,b\",c", 1), 6},
      {"ampersand outside literal", FindAmpersand("\"&\" & x", 1), 5},
      {"close paren nested", FindCloseParen("f(a,(b)),c", 3), 8},
      {"close paren in literal ignored", FindCloseParen("\")\")", 1), 4},
      {"close paren missing", FindCloseParen("(a", 1), 3},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(TextHelpers, NumTextIsPlainDigits) {
  EXPECT_EQ(NumText(0), "0");
  EXPECT_EQ(NumText(300), "300");
  EXPECT_EQ(NumText(123456789), "123456789");
}

TEST(TextHelpers, LocalsCleanupAddsOnlyFrameEntries) {
  MemoryLog log;
  CompilerState state(log, {});
  state.tables.locals = {{"p", 4, "Long", false, false}, {"", 4, "bsr", false, false}};
  EXPECT_EQ(LocalsCleanup(state), "");
  state.tables.locals.push_back({"a", 2, "Integer", true, false});
  state.tables.locals.push_back({"b", 4, "Long", true, false});
  state.tables.locals.push_back({"s", 50, "String", true, false});
  EXPECT_EQ(LocalsCleanup(state), "\tadd.l\t#56,a7\r\n");
  EXPECT_EQ(state.tables.locals.size(), 5u);
  EXPECT_EQ(LocalsRelease(state), "\tadd.l\t#56,a7\r\n");
  EXPECT_TRUE(state.tables.locals.empty());
}

}  // namespace
}  // namespace zub
