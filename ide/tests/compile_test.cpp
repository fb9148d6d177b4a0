// Compile from the module windows: the executables written into the
// output folder, every message in the output window (as zubc prints
// them), the caret kept, and a message leading to its line.
#include <QAction>
#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <unistd.h>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/calc_name.h"
#include "ide/file_commands.h"
#include "ide/output_window.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

// What zubsim prints running `program`, ENTER pressed at each wait.
QString RunInSimulator(const QString& program) {
  QProcess sim;
  sim.start(QStringLiteral(ZUBSIM_PATH), {program, "--keys", "13"});
  if (!sim.waitForFinished(30000)) return "zubsim did not finish";
  return QString::fromUtf8(sim.readAllStandardOutput());
}

// The lines zubc prints compiling `modules` into `folder`.
QStringList ZubcLines(const QString& folder, const QStringList& modules) {
  QProcess zubc;
  zubc.setProcessChannelMode(QProcess::MergedChannels);
  // The IDE names the program after its first module.
  const QString name = QFileInfo(modules.first()).completeBaseName();
  zubc.start(QStringLiteral(ZUB_BINARY_DIR) + "/zubc", QStringList{"-o", folder, "--name", name} + modules);
  if (!zubc.waitForFinished(30000)) return {"zubc did not finish"};
  return QString::fromUtf8(zubc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

const QByteArray kTypo =
    "Procedure MAIN:\r\n"
    "  Local count as Integer\r\n"
    "  count = 0\r\n"
    "  If count = 0 Then\r\n"
    "    Locate 1, 1, \"zero\", 1\r\n"
    "  End If\r\n"
    "  WaitKey\r\n";

}  // namespace

class CompileTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // A program typed into the default module, keywords in lower case, is
  // compiled next to its file, named after it, and runs in the simulator.
  void typedProgramRuns() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* module = main.fileCommands().newModule();
    SourceEditor* editor = module->editor();
    QTest::keyClicks(editor, "clear");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "locate 10, 20, \"Hi\", 1");
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, "waitkey");
    QVERIFY(QDir(ide.path(".")).mkdir("hello"));
    AnswerFileDialog(ide.path("hello/hello.zub"));
    QVERIFY(main.fileCommands().saveAs());

    main.action("mnuCompile")->trigger();
    const QString folder = ide.path("hello");
    QVERIFY(QFile::exists(folder + "/hello.89z"));
    QVERIFY(QFile::exists(folder + "/hello.9xz"));
    QVERIFY(module->text().endsWith("\tWaitKey"));
    const QStringList lines = main.outputWindow()->lines();
    QVERIFY(main.outputWindow()->isVisible());
    QCOMPARE(lines.value(0), QString("Program: hello.zub"));
    QCOMPARE(lines.value(1), QString("Compiling..."));
    QVERIFY(lines.contains("COMPILATION SUCCEED"));
    QVERIFY2(lines.contains("hello.89z was successfully created at " + folder),
             qPrintable(lines.join('\n')));
    QCOMPARE(RunInSimulator(folder + "/hello.89z"),
             QString("ClrScr\nDrawStr 10 20 \"Hi\"\nEnd: program returned\n"));
  }

  // The output window holds every line zubc prints for the same modules,
  // in the same order: warnings and notes included.
  void everyMessageShown_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::newRow("success") << QByteArray("Procedure MAIN:\r\n  Show\r\n")
                             << QByteArray("Procedure Show:\r\n  Locate 1, 1, \"x\", 1\r\n");
    QTest::newRow("errors in both modules") << kTypo << QByteArray("Procedure Other:\r\n  y = \"a\" + 1\r\n");
    QTest::newRow("warnings") << QByteArray("Procedure MAIN:\r\n  Local s as String\r\n  s = \"x\"\r\n")
                              << QByteArray("Procedure Helper:\r\n  If 1 = 1 Then\r\n  EndIf\r\n");
  }

  void everyMessageShown() {
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    Ide ide;
    WriteBytes(ide.path("one.zub"), first);
    WriteBytes(ide.path("two.zub"), second);
    MainWindow& main = ide.window();
    main.fileCommands().openFile(ide.path("one.zub"));
    main.fileCommands().openFile(ide.path("two.zub"));
    main.outputProperties().outputFolder = ide.path("out");
    main.buildCommands().compile();
    // After the first line, which names the modules.
    QCOMPARE(main.outputWindow()->lines().mid(1),
             ZubcLines(ide.path("out"), {ide.path("one.zub"), ide.path("two.zub")}));
  }

  void outputFolder_data() {
    QTest::addColumn<QString>("outputFolder");
    QTest::addColumn<QString>("projectFile");
    QTest::addColumn<QString>("firstModule");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first module's folder") << ""
                                           << ""
                                           << "/w/game/main.zub"
                                           << "/w/game";
    QTest::newRow("project file's folder") << ""
                                           << "/w/p/game.zubproj"
                                           << "/w/game/main.zub"
                                           << "/w/p";
    QTest::newRow("relative to the project") << "build"
                                             << "/w/p/game.zubproj"
                                             << ""
                                             << "/w/p/build";
    QTest::newRow("relative to the module") << "../out"
                                            << ""
                                            << "/w/game/main.zub"
                                            << "/w/out";
    QTest::newRow("absolute") << "/elsewhere"
                              << "/w/p/game.zubproj"
                              << ""
                              << "/elsewhere";
    QTest::newRow("never saved") << ""
                                 << ""
                                 << ""
                                 << "/fallback";
  }

  void outputFolder() {
    QFETCH(QString, outputFolder);
    QFETCH(QString, projectFile);
    QFETCH(QString, firstModule);
    QFETCH(QString, expected);
    OutputProperties properties;
    properties.outputFolder = outputFolder;
    QCOMPARE(OutputFolder(properties, projectFile, firstModule, "/fallback"), expected);
  }

  // A program that was never saved still compiles, and the output window
  // says where its executables went.
  void unsavedProgram() {
    Ide ide;
    MainWindow& main = ide.window();
    main.fileCommands().newModule();
    QVERIFY(main.buildCommands().compile());
    const QString folder = UnsavedProgramFolder();
    QVERIFY(folder.startsWith(QDir::homePath()));
    QVERIFY(QFile::exists(folder + "/myprojct.89z"));  // no file to take a name from
    QVERIFY(main.outputWindow()->lines().contains("myprojct.89z was successfully created at " + folder));
    QDir(folder).removeRecursively();
  }

  // The name a program takes on the calculator without one given: made of
  // its project's or first module's file name as zubc takes names.
  void defaultCalcName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << "/a/game.zub" << "game";
    QTest::newRow("cut to 8, small letters") << "/a/HelloWorld.zub" << "hellowor";
    QTest::newRow("project file") << "/a/Space Race.zubproj" << "spacerac";
    QTest::newRow("digits first dropped") << "2_Players.zub" << "players";
    QTest::newRow("underscore kept") << "my_game1.zub" << "my_game1";
    QTest::newRow("nothing usable") << "/a/123.zub" << "myprojct";
    QTest::newRow("no file") << "" << "myprojct";
    QTest::newRow("accents dropped") << QString::fromUtf8("caf\u00e9s.zub") << "cafs";
  }
  void defaultCalcName() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QCOMPARE(DefaultCalcName(file), name);
    QVERIFY(ValidCalcName(name));
  }

  // Two programs compiled one after the other keep both their executables;
  // a sample, opened where it is shipped, is compiled into the user's
  // folder, never into the samples folder.
  void sampleCompiledOutsideSamples() {
    Ide ide;
    MainWindow& main = ide.window();
    const QDir samples(SamplesFolder());
    const QStringList before = samples.entryList(QDir::Files);
    QVERIFY(main.fileCommands().openFile(samples.filePath("HelloWorld.zub")));
    QVERIFY(main.buildCommands().compile());
    const QString folder = UnsavedProgramFolder();
    QVERIFY(QFile::exists(folder + "/hellowor.89z"));
    QVERIFY(main.moduleWindows()[0]->close());
    QVERIFY(main.fileCommands().openFile(samples.filePath("GuessNumber.zub")));
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(folder + "/guessnum.89z"));
    QVERIFY(QFile::exists(folder + "/hellowor.89z"));
    QCOMPARE(samples.entryList(QDir::Files), before);
    QDir(folder).removeRecursively();
  }

  void writableOutputFolder() {
    Ide ide;
    QDir(ide.path(".")).mkpath("samples/Game");
    QDir(ide.path(".")).mkpath("mine");
    QDir(ide.path(".")).mkpath("locked");
    QFile(ide.path("locked")).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString samples = ide.path("samples");
    struct Case {
      QString folder;
      QString expected;
    };
    const Case cases[] = {
        {ide.path("mine"), ide.path("mine")},
        {ide.path("mine/build/deep"), ide.path("mine/build/deep")},  // made when compiled
        {ide.path("samples"), "/fallback"},
        {ide.path("samples/Game/build"), "/fallback"},
        {ide.path("samples-mine"), ide.path("samples-mine")},
        {ide.path("locked/out"), getuid() == 0 ? ide.path("locked/out") : "/fallback"},
    };
    for (const Case& c : cases) QCOMPARE(WritableOutputFolder(c.folder, samples, "/fallback"), c.expected);
    QFile(ide.path("locked")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  // The name and the targets of the properties.
  void propertiesUsed() {
    Ide ide;
    MainWindow& main = ide.window();
    main.outputProperties().name = "hello";
    main.outputProperties().ti92p = false;
    WriteBytes(ide.path("h.zub"), "Procedure MAIN:\r\n  WaitKey\r\n");
    main.fileCommands().openFile(ide.path("h.zub"));
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("hello.89z")));
    QVERIFY(!QFile::exists(ide.path("hello.9xz")));
  }

  // Compiling leaves every window's caret and selection where they were.
  void caretKept() {
    Ide ide;
    MainWindow& main = ide.window();
    WriteBytes(ide.path("a.zub"), "Procedure MAIN:\r\n  Helper\r\n  WaitKey\r\n");
    WriteBytes(ide.path("b.zub"), "Procedure Helper:\r\n  Clear\r\n");
    ModuleWindow* a = main.fileCommands().openFile(ide.path("a.zub"));
    ModuleWindow* b = main.fileCommands().openFile(ide.path("b.zub"));
    a->editor()->setSelection(1, 2, 2, 4);
    b->editor()->setCursorPosition(1, 3);
    QVERIFY(main.buildCommands().compile());
    int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
    a->editor()->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
    QCOMPARE(QList<int>({lineFrom, indexFrom, lineTo, indexTo}), QList<int>({1, 2, 2, 4}));
    QCOMPARE(b->editor()->caret(), qMakePair(1, 3));
    QCOMPARE(main.currentModuleWindow(), b);
  }

  // A message with a file and a line leads there: to an open window, to a
  // file that is open no more, and to a module that was never saved.
  void jumpToLine() {
    Ide ide;
    MainWindow& main = ide.window();
    WriteBytes(ide.path("typo.zub"), kTypo);
    WriteBytes(ide.path("main.zub"), "Procedure MAIN:\r\n  WaitKey\r\n");
    main.fileCommands().openFile(ide.path("main.zub"));
    ModuleWindow* typo = main.fileCommands().openFile(ide.path("typo.zub"));
    QVERIFY(!main.buildCommands().compile());
    OutputWindow* output = main.outputWindow();
    QVERIFY2(output->lines().contains(ide.path("typo.zub") + ":4: If without EndIf"),
             qPrintable(output->lines().join('\n')));
    QCOMPARE(output->lines().last(), QString("Compilation FAILED.."));

    main.activate(main.moduleWindows().first());
    QVERIFY(ActivateLine(output, ide.path("typo.zub") + ":4:", true));
    QCOMPARE(main.currentModuleWindow(), typo);
    QCOMPARE(typo->editor()->caret(), qMakePair(3, 0));

    QVERIFY(typo->close());
    QCoreApplication::processEvents();
    QVERIFY(ActivateLine(output, ide.path("typo.zub") + ":4:", false));
    ModuleWindow* reopened = main.currentModuleWindow();
    QVERIFY(reopened && reopened != typo);
    QCOMPARE(reopened->fileName(), ide.path("typo.zub"));
    QCOMPARE(reopened->editor()->caret(), qMakePair(3, 0));

    for (ModuleWindow* window : main.moduleWindows()) QVERIFY(window->close());
    ModuleWindow* fresh = main.fileCommands().newModule();
    fresh->editor()->setRawText(kTypo);
    fresh->editor()->setCursorPosition(0, 0);
    QVERIFY(!main.buildCommands().compile());
    QVERIFY(ActivateLine(output, fresh->caption() + ":4:", false));
    QCOMPARE(fresh->editor()->caret(), qMakePair(3, 0));
    fresh->markUnmodified();
  }
};

ZUB_IDE_TEST(CompileTest, "compile")

}  // namespace zub::ide::test

#include "compile_test.moc"
