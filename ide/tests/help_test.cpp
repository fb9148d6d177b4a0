// Help: the language guide in a window with its contents, a search box,
// Back and Forward and working links; F1 on a word of the program opens
// the section about it; Keyboard Shortcuts lists every key.
#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include "ide/app_paths.h"
#include "ide/file_commands.h"
#include "ide/help_commands.h"
#include "ide/help_topics.h"
#include "ide/help_window.h"
#include "ide/shortcuts_dialog.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

// The guide's headings as its Markdown writes them, outside code blocks.
QStringList MarkdownHeadings() {
  QStringList headings;
  bool code = false;
  for (const QByteArray& line : ReadBytes(GuideFile()).split('\n')) {
    if (line.startsWith("```")) code = !code;
    if (code || !line.startsWith('#')) continue;
    headings.append(QString::fromUtf8(line).section(' ', 1).trimmed());
  }
  return headings;
}

QStringList VisibleItems(QTreeWidget* tree) {
  QStringList shown;
  for (QTreeWidgetItemIterator it(tree); *it; ++it)
    if (!(*it)->isHidden()) shown.append((*it)->text(0));
  return shown;
}

// The heading of the section the view's caret is in.
QString ShownHeading(QTextBrowser* view) {
  for (QTextBlock block = view->textCursor().block(); block.isValid(); block = block.previous())
    if (block.blockFormat().headingLevel() > 0) return block.text();
  return {};
}

}  // namespace

class HelpTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  void topics_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("heading");
    QTest::newRow("built-in procedure")
        << "Locate"
        << "Screen: Clear, Locate, Line, Font, Message, ContrastUp, ContrastDown";
    QTest::newRow("built-in, other capitals") << "getkey"
                                              << "Keyboard: WaitKey, GetKey, InputString, ReadKeys";
    QTest::newRow("Line is no 'lines'")
        << "Line"
        << "Screen: Clear, Locate, Line, Font, Message, ContrastUp, ContrastDown";
    QTest::newRow("keyword") << "ElseIf"
                             << "If ... Then ... ElseIf ... Else ... EndIf";
    QTest::newRow("loop word") << "Loop"
                               << "Do While ... Loop";
    QTest::newRow("declaration") << "Local"
                                 << "Local";
    QTest::newRow("type") << "Integer"
                          << "Values and types";
    QTest::newRow("routine word") << "Function"
                                  << "Procedures and functions";
    QTest::newRow("key name") << "KEY92_ENTER2"
                              << "Testing whether a key is held down: key tests";
    QTest::newRow("grayscale") << "GrayOn"
                               << "Grayscale: GrayOn, GrayOff, DarkPlane, LightPlane, ClearAll";
    QTest::newRow("a name of the program") << "score"
                                           << "";
  }
  void topics() {
    QFETCH(QString, word);
    QFETCH(QString, heading);
    const QStringList headings = MarkdownHeadings();
    QCOMPARE(HelpTopicFor(word, headings), heading);
    if (!heading.isEmpty()) QVERIFY(headings.contains(heading));
  }

  // The contents are the guide's headings, nested by level; a click shows
  // the section, Back and Forward go through the sections shown.
  void contentsAndHistory() {
    Ide ide;
    ide.window().helpCommands().quickStart();
    HelpWindow* help = ide.window().helpCommands().helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->headings(), MarkdownHeadings());
    QTreeWidget* tree = help->contents();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* top = tree->topLevelItem(0);
    QCOMPARE(top->text(0), QString("The ZUB-Basic guide"));
    QCOMPARE(top->child(0)->text(0), QString("First steps"));
    QCOMPARE(top->child(0)->child(0)->text(0), QString("Build the tools"));
    QCOMPARE(help->currentHeading(), QString("First steps"));
    QCOMPARE(ShownHeading(help->view()), QString("First steps"));
    QVERIFY(!help->backAction()->isEnabled());

    QTreeWidgetItem* types = nullptr;
    for (int i = 0; i < top->childCount(); ++i)
      if (top->child(i)->text(0) == "User types") types = top->child(i);
    QVERIFY(types);
    tree->scrollToItem(types);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(types).center());
    QCOMPARE(ShownHeading(help->view()), QString("User types"));
    QVERIFY(help->backAction()->isEnabled());

    // A link to another section.
    emit help->view()->anchorClicked(QUrl("#in-the-desktop-environment"));
    QCOMPARE(ShownHeading(help->view()), QString("In the desktop environment"));

    help->backAction()->trigger();
    QCOMPARE(ShownHeading(help->view()), QString("User types"));
    help->backAction()->trigger();
    QCOMPARE(ShownHeading(help->view()), QString("First steps"));
    QVERIFY(!help->backAction()->isEnabled());
    QVERIFY(help->forwardAction()->isEnabled());
    help->forwardAction()->trigger();
    QCOMPARE(ShownHeading(help->view()), QString("User types"));
    // A new section drops what was ahead.
    help->showSection("Limits");
    QVERIFY(!help->forwardAction()->isEnabled());
  }

  // The search lists the sections whose text holds every word.
  void search() {
    Ide ide;
    ide.window().helpCommands().quickStart();
    HelpWindow* help = ide.window().helpCommands().helpWindow();
    QTest::keyClicks(help->searchBox(), "InputString");
    QStringList shown = VisibleItems(help->contents());
    QVERIFY2(shown.contains("Keyboard: WaitKey, GetKey, InputString, ReadKeys"), qPrintable(shown.join('|')));
    QVERIFY(!shown.contains("User types"));
    QVERIFY(help->view()->textCursor().selectedText().compare("InputString", Qt::CaseInsensitive) == 0);

    // Two words: sections holding both.
    QCOMPARE(help->search("grayscale plane"), help->search("plane grayscale"));
    QVERIFY(help->search("grayscale plane") > 0);
    QCOMPARE(help->search("no-such-word-anywhere"), 0);
    QVERIFY(VisibleItems(help->contents()).isEmpty());
    // An empty box shows everything again.
    help->searchBox()->clear();
    QCOMPARE(VisibleItems(help->contents()).size(), MarkdownHeadings().size());
  }

  // F1 in a module: the section about the word at the caret; on a word
  // the guide does not explain, the search for it.
  void f1OnAWord() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* module = main.fileCommands().newModule();
    module->editor()->setText("Procedure MAIN:\r\n  Locate 1, 1, \"x\", 1\r\n  score = 1\r\n");
    module->editor()->setCursorPosition(1, 4);
    QTest::keyClick(module->editor(), Qt::Key_F1);
    HelpWindow* help = main.helpCommands().helpWindow();
    QVERIFY(help && help->isVisible());
    QCOMPARE(help->currentHeading(),
             QString("Screen: Clear, Locate, Line, Font, Message, ContrastUp, ContrastDown"));
    QCOMPARE(help->view()->textCursor().selectedText(), QString("Locate"));

    module->editor()->setCursorPosition(2, 3);
    main.action("mnuHelpContext")->trigger();
    QCOMPARE(help->searchBox()->text(), QString("score"));
  }

  // Every shortcut of the menus is listed, and the editor's own keys.
  void keyboardShortcuts() {
    Ide ide;
    MainWindow& main = ide.window();
    SourceEditor editor;
    const QList<ShortcutRow> rows = ShortcutRows(main.findChildren<QAction*>(), editor.standardCommands());
    QStringList listed;
    for (const ShortcutRow& row : rows) listed.append(row.keys + " " + row.command + " (" + row.where + ")");
    for (const char* expected : {"F1 Help on the Word at the Caret (Help)", "F7 Compile (Build)",
                                 "F5 Run (Build)", "Ctrl+W Close (File)", "Ctrl+S Save (File)"})
      QVERIFY2(listed.contains(expected), qPrintable(listed.join('\n')));
    int editorRows = 0;
    for (const ShortcutRow& row : rows) editorRows += row.where == "Editor";
    QVERIFY(editorRows > 20);
    // No key twice among the menus' commands.
    QStringList menuKeys;
    for (const ShortcutRow& row : rows)
      if (row.where != "Editor") {
        for (const QString& key : row.keys.split(", ")) {
          QVERIFY2(!menuKeys.contains(key), qPrintable(key));
          menuKeys.append(key);
        }
      }

    int shown = 0;
    WhenModal([&shown](QWidget* dialog) {
      auto* table = dialog->findChild<QTableWidget*>("tblShortcuts");
      shown = table ? table->rowCount() : -1;
      dialog->close();
    });
    main.action("mnuHelpShortcuts")->trigger();
    QCOMPARE(shown, int(rows.size()));
  }
};

ZUB_IDE_TEST(HelpTest, "help")

}  // namespace zub::ide::test

#include "help_test.moc"
