// Writing a program: the index of its names, completion, argument hints,
// hover help, errors as you type, and the commands around them (Go to
// Line, Find Previous, Replace in every module, Select All, zoom, the
// Window menu's list, Close All).
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ide/code_assist.h"
#include "ide/edit_commands.h"
#include "ide/file_commands.h"
#include "ide/find_dialog.h"
#include "ide/live_check.h"
#include "ide/program_index.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"
#include "ide/writing_commands.h"

namespace zub::ide::test {

namespace {

constexpr int kWait = 20000;  // ms

const QByteArray kTypes =
    "Type Player\r\n"
    "  name as String\r\n"
    "  points as Long\r\n"
    "EndType\r\n"
    "Public one as Player\r\n"
    "Public rounds as Integer\r\n";

const QByteArray kMain =
    "Procedure MAIN:\r\n"
    "  Local counter as Integer\r\n"
    "  counter = 1\r\n"
    "  Score 1, 5\r\n"
    "\r\n"
    "Procedure Score(number as Integer, points as Long)\r\n"
    "  Local total as Long ' a comment\r\n"
    "  rounds = rounds + 1\r\n"
    "\r\n"
    "Function Twice(n as Integer) as Integer\r\n"
    "  Return n + n\r\n";

// The editor's text with the caret at the end of `text`, typed or set.
void PutText(SourceEditor* editor, const QByteArray& text) {
  editor->setRawText(text);
  editor->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
}

QStringList Names(const QList<IndexedName>& names) {
  QStringList list;
  for (const IndexedName& name : names) list.append(name.name);
  return list;
}

}  // namespace

class WritingTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  void programIndex() {
    const ProgramIndex index({{"types.zub", kTypes}, {"main.zub", kMain}});
    QCOMPARE(index.routineAt("main.zub", 3), QString("MAIN"));
    QCOMPARE(index.routineAt("main.zub", 8), QString("Score"));
    QCOMPARE(index.routineAt("types.zub", 2), QString());
    // In Score: its parameters and Locals, then the program's names; not MAIN's Locals.
    const QStringList inScore = Names(index.visibleAt("main.zub", 8));
    for (const char* name :
         {"number", "points", "total", "MAIN", "Score", "Twice", "one", "rounds", "Player"})
      QVERIFY2(inScore.contains(name), name);
    QVERIFY(!inScore.contains("counter"));
    QVERIFY(Names(index.visibleAt("main.zub", 3)).contains("counter"));
    QCOMPARE(Names(index.membersOf("ONE", "main.zub", 8)), QStringList({"name", "points"}));
    QVERIFY(index.membersOf("rounds", "main.zub", 8).isEmpty());

    const IndexedName* total = index.find("Total", "main.zub", 8);
    QVERIFY(total);
    QCOMPARE(Describe(*total), QString("Local total as Long, in Score (main.zub, line 7)"));
    QCOMPARE(Describe(*index.find("twice", "main.zub", 1)),
             QString("Function Twice(n as Integer) as Integer (main.zub, line 10)"));
    QCOMPARE(Describe(*index.find("rounds", "main.zub", 1)),
             QString("Public rounds as Integer (types.zub, line 6)"));
    QVERIFY(!index.find("counter", "main.zub", 8));  // MAIN's, not seen in Score
  }

  // Keywords, built-ins, key names and the program's own names; the
  // members after "record."; nothing in a comment.
  void completions() {
    Ide ide;
    MainWindow& main = ide.window();
    WriteBytes(ide.path("types.zub"), kTypes);
    WriteBytes(ide.path("main.zub"), kMain);
    main.fileCommands().openFile(ide.path("types.zub"));
    ModuleWindow* module = main.fileCommands().openFile(ide.path("main.zub"));
    main.liveCheck().refreshIndex();
    SourceEditor* editor = module->editor();
    CodeAssist* assist = editor->assist();
    QVERIFY(assist);

    const auto at = [&](int line, int column, const QByteArray& typed) {
      editor->setCursorPosition(line, column);
      editor->insert(QString::fromLatin1(typed));
      editor->setCursorPosition(line, column + static_cast<int>(typed.size()));
      QString prefix;
      const QStringList words = assist->completions(&prefix);
      editor->undo();
      return words;
    };
    const QStringList loc = at(3, 2, "Loc");
    QVERIFY2(loc.contains("Locate") && loc.contains("Local"), qPrintable(loc.join(' ')));
    QVERIFY(at(3, 2, "cou").contains("counter"));
    QVERIFY(!at(7, 2, "cou").contains("counter"));  // in Score
    QVERIFY(at(7, 2, "tot").contains("total"));
    QVERIFY(at(7, 2, "tw").contains("Twice"));
    QVERIFY(at(7, 2, "KEY89_E").contains("KEY89_ESC"));
    QVERIFY(at(7, 2, "rou").contains("rounds"));
    QCOMPARE(at(7, 2, "one."), QStringList({"name", "points"}));
    QCOMPARE(at(7, 2, "one.po"), QStringList({"points"}));
    QVERIFY(at(6, 32, "Loc").isEmpty());               // in the comment
    QVERIFY(!at(3, 2, "Sav").contains("SaveScreen"));  // the compiler's own

    // Typing three letters opens the list; Ctrl+Space opens it at once.
    editor->setCursorPosition(4, 0);
    QTest::keyClicks(editor, "Lo");
    QVERIFY(!editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    QTest::keyClicks(editor, "c");
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    QTest::keyClick(editor, Qt::Key_Escape);
    QVERIFY(!editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    for (int i = 0; i < 3; ++i) QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClicks(editor, "G");
    QVERIFY(!editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    main.action("mnuEditComplete")->trigger();
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_AUTOCACTIVE));
    // Enter takes the first word: GetKey before GoTo and GrayOff.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(4).trimmed(), QString("GetKey"));
  }

  // The hint names the call's arguments and marks the one at the caret.
  void callHints_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<int>("argument");
    QTest::addColumn<QString>("marked");
    QTest::newRow("procedure, first") << QByteArray("  Locate ") << "Locate x, y, text, mode" << 0 << "x";
    QTest::newRow("procedure, third")
        << QByteArray("  Locate 1, 2, ") << "Locate x, y, text, mode" << 2 << "text";
    QTest::newRow("comma in a string")
        << QByteArray("  Locate 1, 2, \"a,b\", ") << "Locate x, y, text, mode" << 3 << "mode";
    QTest::newRow("function") << QByteArray("  s = Mid(\"abc\", ") << "Mid(text, start, count) as String" << 1
                              << "start";
    QTest::newRow("nested call, outer")
        << QByteArray("  s = Left(Mid(s, 1, 2), ") << "Left(text, n) as String" << 1 << "n";
    QTest::newRow("nested call, inner")
        << QByteArray("  s = Left(Mid(s, 1, ") << "Mid(text, start, count) as String" << 2 << "count";
    QTest::newRow("program's procedure")
        << QByteArray("  Score 1, ") << "Score number, points" << 1 << "points";
    QTest::newRow("program's function") << QByteArray("  a = Twice(") << "Twice(n) as Integer" << 0 << "n";
    QTest::newRow("no arguments") << QByteArray("  WaitKey ") << "" << 0 << "";
    QTest::newRow("an assignment") << QByteArray("  a = 1") << "" << 0 << "";
  }
  void callHints() {
    QFETCH(QByteArray, line);
    QFETCH(QString, hint);
    QFETCH(int, argument);
    QFETCH(QString, marked);
    Ide ide;
    ModuleWindow* module = ide.window().fileCommands().newModule();
    PutText(module->editor(), kMain + line);
    ide.window().liveCheck().refreshIndex();
    int shownArgument = -1, from = 0, to = 0;
    QCOMPARE(module->editor()->assist()->callHint(&shownArgument, &from, &to), hint);
    if (hint.isEmpty()) return;
    QCOMPARE(shownArgument, argument);
    QCOMPARE(hint.mid(from, to - from), marked);
  }

  // Typing a call shows the hint.
  void callTipShown() {
    Ide ide;
    ModuleWindow* module = ide.window().fileCommands().newModule();
    SourceEditor* editor = module->editor();
    QTest::keyClicks(editor, "Line 1,");
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_CALLTIPACTIVE));
  }

  void hover() {
    Ide ide;
    ModuleWindow* module = ide.window().fileCommands().newModule();
    SourceEditor* editor = module->editor();
    PutText(editor, kMain + "  Locate 1, 1, \"x\", counter\r\n  If KEY89_ESC Then\r\n");
    ide.window().liveCheck().refreshIndex();
    const QString text = QString::fromLatin1(editor->rawText());
    const QString locate = editor->assist()->hoverText(text.indexOf("Locate") + 2);
    QVERIFY2(locate.startsWith("Locate x, y, text, mode\nWrites text"), qPrintable(locate));
    const QString counter = editor->assist()->hoverText(text.indexOf("counter = 1"));
    QVERIFY2(counter.startsWith("Local counter as Integer, in MAIN ("), qPrintable(counter));
    QVERIFY(editor->assist()->hoverText(text.indexOf("KEY89_ESC") + 3).contains("held down"));
    QCOMPARE(editor->assist()->hoverText(text.indexOf("Then") + 1), QString());
  }

  // After a pause the program is checked: a marker and an underline at the
  // error's line, the message and its note as the tool tip; nothing is
  // written; mending the error takes them away.
  void liveErrors() {
    Ide ide;
    MainWindow& main = ide.window();
    main.outputProperties().outputFolder = ide.path("out");
    WriteBytes(ide.path("main.zub"), "Procedure MAIN:\r\n  Local a as Integer\r\n  a = \"text\"\r\n");
    ModuleWindow* module = main.fileCommands().openFile(ide.path("main.zub"));
    SourceEditor* editor = module->editor();
    QTRY_VERIFY_WITH_TIMEOUT(!editor->diagnostics().isEmpty(), kWait);
    const Diagnostic diagnostic = editor->diagnostics().first();
    QCOMPARE(diagnostic.line, 3);
    QCOMPARE(diagnostic.severity, Severity::Error);
    QVERIFY(editor->markersAtLine(2) & 1);
    // ...drawn in a margin of its own, not as the line's background (the
    // breakpoints have a margin too).
    bool shown = false;
    for (int margin = 0; margin < editor->margins(); ++margin)
      shown = shown || (editor->marginWidth(margin) > 0 && (editor->marginMarkerMask(margin) & 1));
    QVERIFY(shown);
    const long lineStart = editor->SendScintilla(QsciScintilla::SCI_POSITIONFROMLINE, 2ul);
    QVERIFY(editor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, 8ul, lineStart + 4));
    QVERIFY(!editor->SendScintilla(QsciScintilla::SCI_INDICATORVALUEAT, 8ul, lineStart));  // the indent
    QCOMPARE(editor->markersAtLine(1), 0u);
    const int y =
        static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POINTYFROMPOSITION, 0ul, lineStart + 4));
    const int x =
        static_cast<int>(editor->SendScintilla(QsciScintilla::SCI_POINTXFROMPOSITION, 0ul, lineStart + 4));
    const QString tip = editor->toolTipAt(x, y + 2);
    QVERIFY2(tip.startsWith("error: ") && tip.contains(diagnostic.text.section('\n', 0, 0).mid(7)),
             qPrintable(tip));
    QVERIFY(!QDir(ide.path("out")).exists());
    QVERIFY(!QFile::exists(ide.path("myprojct.89z")));

    // Mended: the marks go.
    editor->setCursorPosition(2, 6);
    editor->SendScintilla(QsciScintilla::SCI_SETSEL, static_cast<unsigned long>(lineStart + 6),
                          lineStart + 12);
    editor->replaceSelectedText("3");
    QCOMPARE(editor->text(2), QString("  a = 3\r\n"));
    QTRY_VERIFY_WITH_TIMEOUT(editor->diagnostics().isEmpty(), kWait);
    QCOMPARE(editor->markersAtLine(2), 0u);

    // Turned off: no check, no marks.
    main.action("mnuViewLiveErrors")->trigger();
    QVERIFY(!main.liveCheck().isEnabled());
    const int done = main.liveCheck().checksDone();
    editor->append("  b = \"x\" + 1\r\n");
    QTest::qWait(kLiveCheckPauseMs + 300);
    QCOMPARE(main.liveCheck().checksDone(), done);
    QVERIFY(editor->diagnostics().isEmpty());
  }

  void groupMessages() {
    std::vector<Message> messages = {
        {"Compiling...", "", 0, Severity::Info},          {"Unknown name: x", "a.zub", 4, Severity::Error},
        {"did you mean y?", "a.zub", 4, Severity::Note},  {"Keyword case", "b.zub", 2, Severity::Warning},
        {"Compilation FAILED..", "", 0, Severity::Error},
    };
    const auto grouped = GroupMessages(messages);
    QCOMPARE(grouped.size(), 2);
    QCOMPARE(grouped[0].first, QString("a.zub"));
    QCOMPARE(grouped[0].second.line, 4);
    QCOMPARE(grouped[0].second.text, QString("error: Unknown name: x\nnote: did you mean y?"));
    QCOMPARE(grouped[1].second.text, QString("warning: Keyword case"));
  }

  void goToLineAndSelectAll() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* module = main.fileCommands().newModule();
    PutText(module->editor(), kMain);
    WhenModal([](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      QVERIFY(input);
      QCOMPARE(input->intMaximum(), 12);
      input->setIntValue(6);
      input->accept();
    });
    QTest::keyClick(module->editor(), Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(module->editor()->caret(), qMakePair(5, 0));

    main.action("mnuEditSelectAll")->trigger();
    QCOMPARE(module->editor()->selectedText().toLatin1(), kMain);

    const long zoom = module->editor()->SendScintilla(QsciScintilla::SCI_GETZOOM);
    main.action("mnuViewZoomIn")->trigger();
    QCOMPARE(module->editor()->SendScintilla(QsciScintilla::SCI_GETZOOM), zoom + 1);
    main.action("mnuViewZoomReset")->trigger();
    QCOMPARE(module->editor()->SendScintilla(QsciScintilla::SCI_GETZOOM), 0l);
  }

  void findPreviousAndReplaceEverywhere() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* first = main.fileCommands().newModule();
    PutText(first->editor(), "foo 1\r\nfoo 2\r\nfoo 3\r\n");
    ModuleWindow* second = main.fileCommands().newModule();
    PutText(second->editor(), "' foo\r\n");
    main.activate(first);
    first->editor()->setCursorPosition(2, 5);

    main.action("mnu_replace")->trigger();
    FindDialog* find = main.editCommands().findDialog();
    find->findText()->setText("foo");
    find->replaceText()->setText("bar");
    main.action("mnuEditFindPrevious")->trigger();
    QCOMPARE(first->editor()->caret(), qMakePair(2, 3));
    main.action("mnuEditFindPrevious")->trigger();
    QCOMPARE(first->editor()->caret(), qMakePair(1, 3));
    main.action("mnuEditFindNext")->trigger();
    QCOMPARE(first->editor()->caret(), qMakePair(2, 3));

    find->allModules()->setChecked(true);
    QCOMPARE(find->replaceAll(), 4);
    QCOMPARE(first->text(), QByteArray("bar 1\r\nbar 2\r\nbar 3\r\n"));
    QCOMPARE(second->text(), QByteArray("' bar\r\n"));
    // One edit per module.
    second->undo();
    QCOMPARE(second->text(), QByteArray("' foo\r\n"));
    find->allModules()->setChecked(false);
    QCOMPARE(find->replaceAll(), 0);
    find->close();
  }

  // The Window menu lists the open windows; Close All closes them.
  void windowListAndCloseAll() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* first = main.fileCommands().newModule();
    ModuleWindow* second = main.fileCommands().newModule();
    emit main.menu("mnuWindow")->aboutToShow();
    const QList<QAction*> entries = main.writingCommands().windowEntries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0]->text(), QString("&1 Module1"));
    QCOMPARE(entries[1]->text(), QString("&2 Module2"));
    QVERIFY(entries[1]->isChecked() && !entries[0]->isChecked());
    QVERIFY(main.menu("mnuWindow")->actions().contains(entries[0]));
    entries[0]->trigger();
    QCOMPARE(main.currentModuleWindow(), first);

    first->markUnmodified();
    second->markUnmodified();
    main.action("mnuWindowCloseAll")->trigger();
    QTRY_VERIFY(main.moduleWindows().isEmpty());
    emit main.menu("mnuWindow")->aboutToShow();
    QVERIFY(main.writingCommands().windowEntries().isEmpty());
  }
};

ZUB_IDE_TEST(WritingTest, "writing")

}  // namespace zub::ide::test

#include "writing_test.moc"
