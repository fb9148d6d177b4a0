// Expression translators on hostile input: random text, unbalanced
// parentheses and quotes, deep nesting and very long names end in code or in
// a message, never in a crash or a hang, and leave the local table as it was.
#include <gtest/gtest.h>

#include <random>

#include "expr_test_support.h"

namespace zub {
namespace {

using testing_support::Env;

Env Declared() {
  Env env;
  env.Local("i", "Integer").Local("x", "Long").Local("s", "String");
  env.Global("n", "Integer").Global("t", "String");
  env.Function("f(a as Integer, b as String) as Integer").Function("g(a as String) as String");
  env.Function("l(a as Long) as Long");
  return env;
}

// Every translator on one text: each either succeeds or reports.
void TranslateAll(const std::string& text) {
  Env env = Declared();
  const std::size_t locals = env.Locals();
  std::string copy = text;
  ExprType(env.state, copy);
  copy = text;
  const std::string word = ExprInterpr(env.state, copy, "Integer", 2);
  copy = text;
  const std::string along = ExprInterpr(env.state, copy, "Long", 4);
  copy = text;
  const std::string str = StringInterprete(env.state, copy, true);
  TermeRecognize(env.state, text, "Integer", 2);
  PassArgument(env.state, text, {"a", 2, "Integer", false, false}, 1);
  EXPECT_GE(env.Locals(), locals);
  EXPECT_LE(env.Locals(), locals + 1) << "only PassArgument's marker may stay: " << text;
  if (word.empty() || along.empty() || str.empty()) {
    EXPECT_TRUE(env.state.error) << text;
  }
}

TEST(ExpressionRobustness, RandomText) {
  const std::string alphabet = "ixsntfgl()\"&+-*/,0123456789 abAnd";
  std::mt19937 random(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 40);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    SCOPED_TRACE(text);
    TranslateAll(text);
  }
}

TEST(ExpressionRobustness, UnbalancedAndLongInput) {
  const std::string name(1000, 'q');
  const std::string cases[] = {
      "((((i",
      "i))))",
      "\"abc",
      "f(1,\"x)",
      "f(",
      "f)",
      ")(",
      "\"\"\"",
      "(\"a\"",
      "g(g(g(\"a\")))",
      name,
      name + "(" + name + ")",
      "i+" + name,
      std::string(30000, '+'),
      std::string(20000, '('),
      std::string(20000, ')'),
      std::string(5000, '"'),
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text.substr(0, 40));
    TranslateAll(text);
  }
}

TEST(ExpressionRobustness, DeepNestingIsReportedOnce) {
  for (const std::string& open : {std::string("("), std::string("l(")}) {
    std::string text = "x";
    for (int k = 0; k < 5000; ++k) text = open + text + ")";
    Env env = Declared();
    EXPECT_EQ(LongInterpr(env.state, text, "Long", 4), "");
    ASSERT_EQ(env.log.messages.size(), 1u) << open;
    EXPECT_EQ(env.log.messages[0].text, "Expression too deeply nested");
    EXPECT_EQ(env.Locals(), 3u);
  }
  // Nesting a program would write is translated.
  std::string text = "i";
  for (int k = 0; k < 40; ++k) text = "(" + text + "+1)";
  Env env = Declared();
  EXPECT_NE(WordInterpr(env.state, text, "Integer", 2), "");
  EXPECT_FALSE(env.state.error) << env.Messages();
}

TEST(ExpressionRobustness, AFullLocalTableIsReported) {
  Env env = Declared();
  while (env.Locals() < static_cast<std::size_t>(kMaxLocals)) env.Marker(2);
  EXPECT_EQ(WordInterpr(env.state, "(n)", "Integer", 2), "");
  EXPECT_TRUE(env.state.error);
  EXPECT_EQ(env.Locals(), static_cast<std::size_t>(kMaxLocals));
}

}  // namespace
}  // namespace zub
