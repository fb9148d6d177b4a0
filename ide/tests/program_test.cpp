// What Compile builds: with a project open, the project's modules (an open
// window's text, else the file), other windows being only files read;
// without one, every open module window. The output window's first line
// says which, and a second MAIN is explained by a note that names the
// window holding the first.
#include <QDir>
#include <QFile>
#include <QTest>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/output_window.h"
#include "ide/program_modules.h"
#include "ide/project_commands.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

const QByteArray kMain = "Procedure MAIN:\r\n  Show\r\n";
const QByteArray kShow = "Procedure Show:\r\n  Locate 1, 1, \"x\", 1\r\n";
const QByteArray kBroken = "Procedure Other:\r\n  y = \"a\" + 1\r\n";

QString Joined(const QStringList& lines) {
  return lines.join('\n');
}

}  // namespace

class ProgramTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  void mainHeaderLine_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::newRow("first line") << QByteArray("Procedure MAIN:\r\n") << 1;
    QTest::newRow("indented, after others") << QByteArray("' x\r\nProcedure A:\r\n\tProcedure MAIN:\n") << 3;
    QTest::newRow("without colon") << QByteArray("\nProcedure MAIN") << 2;
    QTest::newRow("a routine named MAINLY") << QByteArray("Procedure MAINLY:\r\n") << 0;
    QTest::newRow("in a comment") << QByteArray("' Procedure MAIN:\r\n") << 0;
    QTest::newRow("none") << QByteArray() << 0;
  }
  void mainHeaderLine() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QCOMPARE(MainHeaderLine(text), line);
  }

  // No project: every open window, named in the first line in the order
  // they were opened.
  void withoutProjectEveryWindow() {
    Ide ide;
    MainWindow& main = ide.window();
    WriteBytes(ide.path("one.zub"), kMain);
    WriteBytes(ide.path("two.zub"), kShow);
    main.fileCommands().openFile(ide.path("one.zub"));
    main.fileCommands().openFile(ide.path("two.zub"));
    main.outputProperties().outputFolder = ide.path("out");
    QVERIFY(main.buildCommands().compile());
    const QStringList lines = main.outputWindow()->lines();
    QCOMPARE(lines.value(0), QString("Program: one.zub, two.zub"));
    QCOMPARE(lines.value(1), QString("Compiling..."));
  }

  // A sample opened to read beside the program: the error about the second
  // MAIN is followed by a note that names the window with the first, and
  // leads to its line.
  void secondMainNamesTheWindow() {
    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.fileCommands().openHelloWorld());
    WriteBytes(ide.path("mine.zub"), "' my program\r\n" + kMain + kShow);
    ModuleWindow* mine = main.fileCommands().openFile(ide.path("mine.zub"));
    main.outputProperties().outputFolder = ide.path("out");
    QVERIFY(!main.buildCommands().compile());

    const QStringList lines = main.outputWindow()->lines();
    // The last row of that line is the compiler's own note after the error.
    int error = main.outputWindow()->rowOf(ide.path("mine.zub"), 2);
    while (error > 0 && lines[error].contains(": note: ")) --error;
    QVERIFY2(error > 0, qPrintable(Joined(lines)));
    QVERIFY2(lines[error].contains("Multiple definition"), qPrintable(Joined(lines)));
    QVERIFY2(lines[error + 1].contains("note: MAIN is already defined in "), qPrintable(lines[error + 1]));
    const QString hello = QDir(SamplesFolder()).filePath("HelloWorld.zub");
    const int helloMain = MainHeaderLine(ReadBytes(hello));
    QVERIFY(helloMain > 0);
    // The note comes after the error and any notes of the compiler's own.
    int note = error + 1;
    while (note < lines.size() && !lines[note].contains("the window \"HelloWorld\"")) ++note;
    QVERIFY2(note < lines.size(), qPrintable(Joined(lines)));
    for (int row = error + 1; row <= note; ++row)
      QVERIFY2(lines[row].contains(": note: "), qPrintable(lines[row]));
    QVERIFY2(lines[note].startsWith(
                 QString("%1:%2: note: the first Procedure MAIN: is in the window \"HelloWorld\"")
                     .arg(hello)
                     .arg(helloMain)),
             qPrintable(lines[note]));

    QVERIFY(ActivateLine(main.outputWindow(), lines[note], true));
    QVERIFY(main.currentModuleWindow() != mine);
    QCOMPARE(main.currentModuleWindow()->caption(), QString("HelloWorld"));
  }

  // A project open: its modules only, an open window's text over its
  // file, a module without a window read from its file; other windows are
  // not compiled.
  void projectBuildsItsModules() {
    Ide ide;
    MainWindow& main = ide.window();
    QDir(ide.path(".")).mkdir("game");
    WriteBytes(ide.path("game/main.zub"), kMain);
    WriteBytes(ide.path("game/show.zub"), kShow);
    WriteBytes(ide.path("game/game.zubproj"),
               "name = \"game\"\nmodules = [\"main.zub\", \"show.zub\"]\noutput = \"out\"\n");
    WriteBytes(ide.path("broken.zub"), kBroken);
    QVERIFY(main.projectCommands().openProject(ide.path("game/game.zubproj")));
    ModuleWindow* broken = main.fileCommands().openFile(ide.path("broken.zub"));
    QVERIFY(broken);
    // show.zub is not open: read from its file.
    ModuleWindow* show = main.findModuleWindow(ide.path("game/show.zub"));
    QVERIFY(show);
    show->markUnmodified();
    QVERIFY(show->close());

    QVERIFY2(main.buildCommands().compile(), qPrintable(Joined(main.outputWindow()->lines())));
    QStringList lines = main.outputWindow()->lines();
    QCOMPARE(lines.value(0), QString("Program: main.zub, show.zub (project game.zubproj)"));
    QVERIFY(QFile::exists(ide.path("game/out/game.89z")));
    QVERIFY(!Joined(lines).contains("broken.zub"));

    // The window's text, not the file's, while main.zub is open and edited.
    ModuleWindow* mainWindow = main.findModuleWindow(ide.path("game/main.zub"));
    QVERIFY(mainWindow);
    mainWindow->editor()->append("  Undeclared\r\n");
    QVERIFY(!main.buildCommands().compile());
    lines = main.outputWindow()->lines();
    QVERIFY2(Joined(lines).contains(ide.path("game/main.zub") + ":3:"), qPrintable(Joined(lines)));

    // A module of the project that is gone is reported as such.
    mainWindow->undo();
    QFile::remove(ide.path("game/show.zub"));
    QVERIFY(!main.buildCommands().compile());
    lines = main.outputWindow()->lines();
    QVERIFY2(Joined(lines).contains("show.zub") && lines.contains("Compilation FAILED.."),
             qPrintable(Joined(lines)));
  }
};

ZUB_IDE_TEST(ProgramTest, "program")

}  // namespace zub::ide::test

#include "program_test.moc"
