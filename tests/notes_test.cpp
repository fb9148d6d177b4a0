// Notes after messages: what a message that would mislead means, and what
// ZUB-Basic writes for the habits of other BASICs and of C. Each message
// keeps its text; the note follows it at the same line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "translator/compiler.h"
#include "translator/message_log.h"

namespace zub {
namespace {

// The messages of compiling module m.zub (lines separated by "\n"), and
// n.zub after it when given, formatted as zubc prints them, without the
// progress lines.
std::vector<std::string> Messages(const std::string& source, const std::string& next = "") {
  MemoryLog log;
  TextModules modules{{{"m.zub", source}}};
  if (!next.empty()) modules.add("n.zub", next);
  ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;
  Compiler(log).Compile(modules, settings);
  std::vector<std::string> out;
  for (const Message& m : log.messages)
    if (m.severity != Severity::Info && m.text != "Compilation FAILED..") out.push_back(FormatMessage(m));
  return out;
}

struct NoteCase {
  std::string name;
  std::string source;
  std::vector<std::string> messages;
  std::string next = "";  // a second module
};

void Check(const NoteCase& c) {
  EXPECT_EQ(Messages(c.source, c.next), c.messages) << c.name << "\n" << c.source;
}

TEST(MessageNotes, AnErrorInsideABlockThatIsNeverClosedIsReported) {
  const NoteCase cases[] = {
      {"misspelled EndIf",
       "Procedure MAIN:\n  Local i as Integer\n  If i = 1 Then\n    i = 2\n  EnfIf\n",
       {"m.zub:3: If without EndIf", "m.zub:5: Syntax Error:EnfIf",
        "m.zub:5: note: \"EnfIf\" is not a keyword: did you mean \"EndIf\"?"}},
      {"End If in two words",
       "Procedure MAIN:\n  Local i as Integer\n  If i = 1 Then\n    i = 2\n  Else\n    i = 3\n  End If\n",
       {"m.zub:3: If without EndIf", "m.zub:7: Syntax Error:End If",
        "m.zub:7: note: ZUB-Basic closes an If with \"EndIf\", one word"}},
      {"Wend",
       "Procedure MAIN:\n  Local i as Integer\n  Do While i < 3\n    i = i + 1\n  Wend\n",
       {"m.zub:3: Do without Loop", "m.zub:5: Syntax Error:Wend",
        "m.zub:5: note: ZUB-Basic ends a loop with \"Loop\": Do While condition ... Loop"}},
      {"misspelled Next, and an error before it",
       "Procedure MAIN:\n  Local i as Integer\n  For i = 1 To 3\n    Oops\n  Nxet\n",
       {"m.zub:3: For without Next", "m.zub:4: Syntax Error:Oops", "m.zub:5: Syntax Error:Nxet",
        "m.zub:5: note: \"Nxet\" is not a keyword: did you mean \"Next\"?"}},
      {"Loop Until, and an error in the body before it",
       "Procedure MAIN:\n  Do\n    Oops\n  Loop Until KEY89_ESC\n",
       {"m.zub:3: Syntax Error:Oops", "m.zub:4: Unexpected: Until KEY89_ESC",
        "m.zub:4: note: ZUB-Basic has no Until: write \"Loop While Not (condition)\""}},
      {"EndLoop",
       "Procedure MAIN:\n  Do\n    Clear\n  EndLoop\n",
       {"m.zub:2: Do without Loop", "m.zub:4: \"EndLoop\" is not supported in ZUB-Basic",
        "m.zub:4: note: a Do loop ends with \"Loop\" or \"Loop While condition\""}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(MessageNotes, HabitsOfOtherLanguagesAreNamed) {
  const NoteCase cases[] = {
      {"Else If",
       "Procedure MAIN:\n  Local i as Integer\n  If i = 1 Then\n    i = 2\n  Else If i = 3 Then\n    i = 4\n"
       "  Else If i = 5 Then\n    i = 6\n  Else\n    i = 7\n  EndIf\n",
       {"m.zub:5: Syntax Error:Else If i = 3 Then",
        "m.zub:5: note: ZUB-Basic writes \"ElseIf\" as one word: ElseIf condition Then",
        "m.zub:7: Syntax Error:Else If i = 5 Then",
        "m.zub:7: note: ZUB-Basic writes \"ElseIf\" as one word: ElseIf condition Then"}},
      {"a statement after Else",
       "Procedure MAIN:\n  Local i as Integer\n  If i = 1 Then\n    i = 2\n  Else i = 3\n  EndIf\n",
       {"m.zub:5: Unexpected: i = 3"}},
      {"Dim in a routine and before it",
       "Dim total as Integer\nProcedure MAIN:\n  Dim i as Integer\n",
       {"m.zub:1: Syntax Error:Dim total as Integer",
        "m.zub:1: note: ZUB-Basic declares a variable with \"Local name as Integer\" inside a procedure or "
        "function, or \"Public name as Integer\" before the first routine of a module",
        "m.zub:3: Syntax Error:Dim i as Integer",
        "m.zub:3: note: ZUB-Basic declares a variable with \"Local name as Integer\" inside a procedure or "
        "function, or \"Public name as Integer\" before the first routine of a module"}},
      {"While ... Wend",
       "Procedure MAIN:\n  Local i as Integer\n  While i < 3\n    i = i + 1\n  Wend\n",
       {"m.zub:3: Syntax Error:While i < 3",
        "m.zub:3: note: ZUB-Basic writes this loop as \"Do While condition\" ... \"Loop\"",
        "m.zub:5: Syntax Error:Wend",
        "m.zub:5: note: ZUB-Basic ends a loop with \"Loop\": Do While condition ... Loop"}},
      {"Loop Until",
       "Procedure MAIN:\n  Local i as Integer\n  Do\n    i = i + 1\n  Loop Until i > 3\n",
       {"m.zub:5: Unexpected: Until i > 3",
        "m.zub:5: note: ZUB-Basic has no Until: write \"Loop While Not (condition)\""}},
      {"// comments",
       "Procedure MAIN:\n  Local i as Integer\n  // set i\n  i = 1 // one\n",
       {"m.zub:3: Syntax Error:// set i",
        "m.zub:3: note: ZUB-Basic comments start with an apostrophe: ' a comment",
        "m.zub:4: Missing operand in expression: 1//one",
        "m.zub:4: note: ZUB-Basic comments start with an apostrophe: ' a comment"}},
      {"== and !=",
       "Procedure MAIN:\n  Local i as Integer\n  If i == 1 Then\n    i = 2\n  EndIf\n",
       {"m.zub:3: Type mismatch: can't compare: i and =1",
        "m.zub:3: note: ZUB-Basic writes a single \"=\", to compare (If a = b Then) and to assign (a = b)"}},
      {"!=",
       "Procedure MAIN:\n  Local i as Integer\n  Do While i != 1\n    i = 1\n  Loop\n",
       {"m.zub:3: Type mismatch: can't compare: i! and 1",
        "m.zub:3: note: ZUB-Basic writes \"not equal\" as \"<>\": If a <> b Then"}},
      {"arguments in parentheses",
       "Procedure MAIN:\n  Show(\"a\", 1)\n  Show (\"a\", 1)\n  Clear()\n"
       "Procedure Show(s as String, n as Integer)\n  Locate 1, n, s, 1\n",
       {"m.zub:2: Syntax Error:Show(\"a\", 1)",
        "m.zub:2: note: ZUB-Basic calls a procedure without parentheses around its arguments: Show \"a\", 1",
        "m.zub:3: Wrong number of arguments", "m.zub:3: note: Show takes 2 arguments, 1 given",
        "m.zub:3: note: ZUB-Basic calls a procedure without parentheses around its arguments: Show \"a\", 1",
        "m.zub:4: Syntax Error:Clear()",
        "m.zub:4: note: ZUB-Basic calls a procedure without parentheses around its arguments: Clear"}},
      {"GoTo and Lbl",
       "Procedure MAIN:\n  Lbl top\n  GoTo top\n",
       {"m.zub:2: \"Lbl\" is not supported in ZUB-Basic",
        "m.zub:2: note: ZUB-Basic has no labels and jumps: repeat with Do While ... Loop or For ... Next, "
        "leave a "
        "loop with ExitLoop or ExitFor, and put shared code in a procedure",
        "m.zub:3: \"GoTo\" is not supported in ZUB-Basic",
        "m.zub:3: note: ZUB-Basic has no labels and jumps: repeat with Do While ... Loop or For ... Next, "
        "leave a "
        "loop with ExitLoop or ExitFor, and put shared code in a procedure"}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(MessageNotes, WrongArgumentCountsNameTheRoutine) {
  const NoteCase cases[] = {
      {"built-in procedure",
       "Procedure MAIN:\n  Locate 1, 1\n",
       {"m.zub:2: Wrong number of arguments", "m.zub:2: note: Locate takes 4 arguments, 2 given"}},
      {"procedure of the program, none given",
       "Procedure MAIN:\n  Beep\nProcedure Beep(n as Integer)\n",
       {"m.zub:2: Wrong number of arguments", "m.zub:2: note: Beep takes 1 argument, 0 given"}},
      {"function in an expression",
       "Function Twice(n as Integer) as Integer\n  Return n * 2\nProcedure MAIN:\n  Local i as Integer\n"
       "  i = Twice(1, 2)\n",
       {"m.zub:5: Wrong number of arguments", "m.zub:5: note: Twice takes 1 argument, 2 given"}},
  };
  for (const auto& c : cases) Check(c);
}

TEST(MessageNotes, AStringWhereANumberIsExpectedSaysSo) {
  const NoteCase cases[] = {
      {"argument",
       "Procedure MAIN:\n  Show 30, \"three\"\nProcedure Show(a as Integer, b as Integer)\n",
       {"m.zub:2: Undeclared:\"three\"",
        "m.zub:2: note: an Integer is expected here, and \"three\" is a String"}},
      {"assignment",
       "Procedure MAIN:\n  Local i as Integer\n  i = \"5\"\n",
       {"m.zub:3: Undeclared:\"5\"", "m.zub:3: note: an Integer is expected here, and \"5\" is a String"}},
      {"Long",
       "Procedure MAIN:\n  Local q as Long\n  q = \"5\"\n",
       {"m.zub:3: Undeclared:\"5\"", "m.zub:3: note: a Long is expected here, and \"5\" is a String"}},
      // An operator inside a literal is no habit.
      {"no note",
       "Procedure MAIN:\n  Locate 1, 1, \"a == b // c\", 1\n  Foo\n",
       {"m.zub:3: Syntax Error:Foo"}},
  };
  for (const auto& c : cases) Check(c);
}

// The header's one message, with what to do instead, and none of its
// consequences: not the call, not the body's uses of the parameter.
TEST(MessageNotes, AUserTypeParameterIsOneMessageWithItsNote) {
  const std::string point = "Type Point\n  x as Integer\n  y as Integer\nEndType\n";
  const NoteCase cases[] = {
      {"parameter",
       point + "Procedure MAIN:\n  Local p as Point\n  Draw p\n  Draw p, 1\n"
               "Procedure Draw(p as Point)\n  Locate p.x, p.y, \"x\", 1\n  p.x = p.y\n",
       {"m.zub:9: Unknown type:Point",
        "m.zub:9: note: Point is a user type, and user types cannot be parameters: keep the record in a "
        "Public "
        "variable that the routine uses, or pass its members as parameters (x as Integer, y as Integer)"}},
      {"function result of a type defined in a later module",
       "Procedure MAIN:\n  Local i as Integer\n  i = Origin()\nFunction Origin() as Point\n  Return 0\n",
       {"m.zub:4: Unknown type:Point  for Origin function",
        "m.zub:4: note: Point is a user type, and a function returns an Integer, a Long or a String: keep "
        "the "
        "record in a Public variable, or return its members one at a time"},
       point},
      {"an unknown word is only unknown",
       "Procedure MAIN:\nProcedure Draw(p as Pointt)\n",
       {"m.zub:2: Unknown type:Pointt"}},
  };
  for (const auto& c : cases) Check(c);
}

// A misspelt name gets the nearest one by spelling, and of those the one
// that fits the place: a statement word at the start of a line, a function
// inside an expression; the words of other BASICs get theirs.
TEST(MessageNotes, MisspeltNamesGetTheNearestThatFits) {
  const std::string head = "Procedure MAIN:\n  Local a as Integer\n  Local s as String\n";
  const auto one = [&](const std::string& name, const std::string& line, std::vector<std::string> messages) {
    return NoteCase{name, head + "  " + line + "\n", std::move(messages)};
  };
  const NoteCase cases[] = {
      one("Locat: Locate and Local are one slip away; only Locate takes four arguments",
          "Locat 1, 1, \"x\", 1",
          {"m.zub:4: Syntax Error:Locat 1, 1, \"x\", 1",
           "m.zub:4: note: \"Locat\" is not a procedure: did you mean \"Locate\"?"}),
      one("Lokal declares", "Lokal x as Integer",
          {"m.zub:4: Syntax Error:Lokal x as Integer",
           "m.zub:4: note: \"Lokal\" is not a keyword: did you mean \"Local\"?"}),
      one("two letters swapped", "Loacte 1, 1, \"x\", 1",
          {"m.zub:4: Syntax Error:Loacte 1, 1, \"x\", 1",
           "m.zub:4: note: \"Loacte\" is not a procedure: did you mean \"Locate\"?"}),
      one("WaitKye", "WaitKye",
          {"m.zub:4: Syntax Error:WaitKye",
           "m.zub:4: note: \"WaitKye\" is not a procedure: did you mean \"WaitKey\"?"}),
      one("Clr", "Clr",
          {"m.zub:4: Syntax Error:Clr",
           "m.zub:4: note: \"Clr\" is not a procedure: did you mean \"Clear\"?"}),
      one("Print", "Print \"hi\"",
          {"m.zub:4: Syntax Error:Print \"hi\"",
           "m.zub:4: note: \"Print\" is not a procedure: did you mean \"Locate\"? It writes a text at a "
           "position: "
           "Locate 1, 1, \"hi\", 1"}),
      one("GetKy()", "a = GetKy()",
          {"m.zub:4: Undeclared:GetKy()",
           "m.zub:4: note: \"GetKy\" is not a function: did you mean \"GetKey\"?"}),
      one("a misspelt String function", "s = Lfet(s, 2)",
          {"m.zub:4: Undeclared:Lfet(s,2)",
           "m.zub:4: note: \"Lfet\" is not a function: did you mean \"Left\"?"}),
      one("Rnd(6)", "a = Rnd(6)",
          {"m.zub:4: Undeclared:Rnd(6)",
           "m.zub:4: note: \"Rnd\" is not a function: did you mean \"Random\"? Random(n) gives a whole "
           "number "
           "from 0 to n - 1"}),
      one("a procedure in an expression", "a = WaitKey()",
          {"m.zub:4: Undeclared:WaitKey()",
           "m.zub:4: note: WaitKey is a procedure: it gives no value; call it as a statement of its own"}),
      one("nothing near", "Oops", {"m.zub:4: Syntax Error:Oops"}),
      one("a short word is named only when it fits", "Foo", {"m.zub:4: Syntax Error:Foo"}),
  };
  for (const auto& c : cases) Check(c);
}

TEST(MessageNotes, WhatAMessageAloneLeavesUnclearIsSaid) {
  const std::string head = "Procedure MAIN:\n  Local a as Integer\n  Local s as String\n";
  const NoteCase cases[] = {
      {"a built-in function without brackets",
       head + "  a = GetKey\n",
       {"m.zub:4: Undeclared:GetKey",
        "m.zub:4: note: GetKey is a function: call it with empty brackets, GetKey()"}},
      {"a function with arguments without brackets",
       head + "  a = Len\n",
       {"m.zub:4: Undeclared:Len",
        "m.zub:4: note: Len is a function: call it with its arguments in brackets, Len(...)"}},
      {"leading zeros in a String expression",
       head + "  s = \"t\" & 007\n",
       {"m.zub:4: Undeclared:007",
        "m.zub:4: note: 007 is no number here: ZUB-Basic writes whole numbers without leading zeros (7)"}},
      {"leading zeros in a number",
       head + "  a = 1 + 00\n",
       {"m.zub:4: Undeclared:00",
        "m.zub:4: note: 00 is no number here: ZUB-Basic writes whole numbers without leading zeros (0)"}},
      {"& inside a call's brackets",
       head + "  s = Left(s & s, 4)\n",
       {"m.zub:4: Missing: \")\"",
        "m.zub:4: note: \"&\" joins texts only outside brackets: Left(s stops at the \"&\" after it. Join "
        "the "
        "texts into a String variable first, then pass the variable"}},
      {"PutBitmap",
       head + "  PutBitmap pic\n",
       {"m.zub:4: Syntax Error:PutBitmap pic",
        "m.zub:4: note: \"PutBitmap\" is a reserved word but no statement: draw a bitmap with DrawBitmap "
        "name, "
        "or a picture with transparent pixels as a tile with PutTile x, y, name"}},
      {"a second MAIN in another module",
       "' first\nProcedure MAIN:\n  Clear\n",
       {"n.zub:3: Multiple definition of procedure:_main:",
        "n.zub:3: note: MAIN is already defined in m.zub at line 2"},
       "Procedure Show\n  Clear\nProcedure MAIN:\n  Show\n"},
      {"a routine named like a built-in",
       "Procedure MAIN:\n  Clear\nProcedure Wait\n  Clear\n",
       {"m.zub:3: Multiple definition of procedure:Wait:",
        "m.zub:3: note: Wait is a built-in procedure: give yours another name"}},
  };
  for (const auto& c : cases) Check(c);
}

// The same module twice: one message naming it, and not one for each of
// its routines defined twice.
TEST(MessageNotes, AModuleListedTwiceIsNamedOnce) {
  MemoryLog log;
  TextModules modules{{{"m.zub", "Procedure MAIN:\n  Show\nProcedure Show\n  Clear\n"}, {"n.zub", "' n\n"}}};
  modules.add("m.zub", "Procedure MAIN:\n  Show\nProcedure Show\n  Clear\n");
  ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;
  Compiler(log).Compile(modules, settings);
  std::vector<std::string> out;
  for (const Message& m : log.messages)
    if (m.severity != Severity::Info) out.push_back(FormatMessage(m));
  EXPECT_EQ(out, (std::vector<std::string>{
                     "m.zub: Module listed twice: m.zub (a program lists each of its modules once)",
                     "Compilation FAILED.."}));
}

}  // namespace
}  // namespace zub
