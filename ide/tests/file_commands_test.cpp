// Open, Save, Save File As, Close and Exit: the dialogs they show, the
// files they write, what they say when a file cannot be read or written,
// and the question about unsaved text.
#include "ide/file_commands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTest>

#include "ide/module_file.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

ino_t Inode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

class FileCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  // Save asks a name for every new module in turn, proposing its caption.
  void saveAsksForEachNewModule() {
    Ide ide;
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* first = files.newModule();
    ModuleWindow* second = files.newModule();
    second->editor()->setRawText("' second\r\n");
    QList<FileDialogSeen> seen;
    AnswerFileDialogs({ide.path("one.zub"), ide.path("two")}, &seen);
    ide.window().action("mnuFileSave")->trigger();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].title, QString("Save"));
    QCOMPARE(seen[0].proposed, QString("Module1"));
    QCOMPARE(seen[0].filters, QStringList{"ZUB-Basic Files (*.zub)"});
    QCOMPARE(seen[1].proposed, QString("Module2"));
    QCOMPARE(ReadBytes(ide.path("one.zub")), first->text());
    // A name without extension gets ".zub".
    QCOMPARE(ReadBytes(ide.path("two.zub")), QByteArray("' second\r\n"));
    QCOMPARE(first->caption(), QString("one.zub"));
    QCOMPARE(second->caption(), QString("two.zub"));
    QCOMPARE(second->fileName(), ide.path("two.zub"));
    QVERIFY(first->saved() && second->saved());
    QVERIFY(!first->isModified() && !second->isModified());
  }

  // Cancelling the first dialog ends Save: the second module is not asked about.
  void cancelEndsSave() {
    Ide ide;
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* first = files.newModule();
    ModuleWindow* second = files.newModule();
    QList<FileDialogSeen> seen;
    AnswerFileDialogs({QString()}, &seen);
    QVERIFY(!files.save());
    QCOMPARE(seen.size(), 1);
    QVERIFY(!first->saved() && !second->saved());
    QCOMPARE(second->caption(), QString("Module2"));
    QVERIFY(QDir(ide.path(".")).entryList({"*.zub"}).isEmpty());
  }

  // Modules opened from files are written without a question.
  void savesOpenedFilesWithoutAsking() {
    Ide ide;
    WriteBytes(ide.path("a.zub"), "' a\r\n");
    WriteBytes(ide.path("b.zub"), "' b\r\n");
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* a = files.openFile(ide.path("a.zub"));
    ModuleWindow* b = files.openFile(ide.path("b.zub"));
    a->editor()->append("x = 1\r\n");
    b->editor()->append("y = 2\r\n");
    NoDialogExpected noDialog;
    QVERIFY(files.save());
    QCOMPARE(noDialog.shown(), 0);
    QCOMPARE(ReadBytes(ide.path("a.zub")), QByteArray("' a\r\nx = 1\r\n"));
    QCOMPARE(ReadBytes(ide.path("b.zub")), QByteArray("' b\r\ny = 2\r\n"));
  }

  void saveAsProposesNameWithoutExtension() {
    Ide ide;
    WriteBytes(ide.path("game.zub"), "' game\r\n");
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* window = files.openFile(ide.path("game.zub"));
    FileDialogSeen seen;
    AnswerFileDialog(ide.path("copy.zub"), &seen);
    ide.window().action("mnuFileSaveAs")->trigger();
    QCOMPARE(seen.title, QString("Save As"));
    QCOMPARE(seen.proposed, QString("game"));
    QCOMPARE(window->caption(), QString("copy.zub"));
    QCOMPARE(window->fileName(), ide.path("copy.zub"));
    QCOMPARE(ReadBytes(ide.path("copy.zub")), QByteArray("' game\r\n"));

    // A new module proposes its caption; a cancelled dialog changes nothing.
    ModuleWindow* fresh = files.newModule();
    AnswerFileDialog(QString(), &seen);
    QVERIFY(!files.saveAs());
    QCOMPARE(seen.proposed, QString("Module2"));
    QVERIFY(!fresh->saved());
    QCOMPARE(fresh->caption(), QString("Module2"));
  }

  // A file opened and saved is the same file, byte for byte: no line end
  // added at the end, line ends of any kind and bytes above 127 kept.
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("no line end at the end") << QByteArray("Procedure MAIN:\r\n  WaitKey");
    QTest::newRow("line feeds only") << QByteArray("Procedure MAIN:\n  WaitKey\n");
    QTest::newRow("mixed line ends") << QByteArray("' a\r\n' b\n' c\r' d\r\n");
    QTest::newRow("calculator characters") << QByteArray("s = \"\x80\xA9\xE9\xFF\x7F\" ' \xB5\x01\r\n");
    QTest::newRow("UTF-8 comment") << QByteArray("' caf\xC3\xA9 \xE2\x86\x92\r\n");
    QTest::newRow("empty file") << QByteArray();
  }

  void roundTrip() {
    QFETCH(QByteArray, bytes);
    Ide ide;
    const QString path = ide.path("round.zub");
    WriteBytes(path, bytes);
    ModuleWindow* window = ide.window().fileCommands().openFile(path);
    QVERIFY(window);
    QCOMPARE(window->text(), bytes);
    QVERIFY(ide.window().fileCommands().save());
    QCOMPARE(ReadBytes(path), bytes);
  }

  // A line typed into a file of line feeds ends with a line feed.
  void typedLineEndsFollowTheFile() {
    Ide ide;
    WriteBytes(ide.path("lf.zub"), "' a\n");
    ModuleWindow* window = ide.window().fileCommands().openFile(ide.path("lf.zub"));
    window->editor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QTest::keyClicks(window->editor(), "x");
    QTest::keyClick(window->editor(), Qt::Key_Return);
    QCOMPARE(window->text(), QByteArray("' a\nx\n"));
  }

  // Save replaces the file by a complete new one: a link to the old file
  // keeps the old text.
  void saveReplacesWholeFile() {
    Ide ide;
    const QString path = ide.path("keep.zub");
    WriteBytes(path, "' old\r\n");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(ide.path("old-link")).constData()),
             0);
    const ino_t before = Inode(path);
    ModuleWindow* window = ide.window().fileCommands().openFile(path);
    window->editor()->setRawText("' new\r\n");
    QVERIFY(ide.window().fileCommands().save());
    QCOMPARE(ReadBytes(path), QByteArray("' new\r\n"));
    QVERIFY(Inode(path) != before);
    QCOMPARE(ReadBytes(ide.path("old-link")), QByteArray("' old\r\n"));
  }

  // A failed save says which file and why, and the command stops there.
  void saveFailureShown() {
    Ide ide;
    QVERIFY(QDir(ide.path(".")).mkdir("sub"));
    WriteBytes(ide.path("sub/a.zub"), "' a\r\n");
    WriteBytes(ide.path("b.zub"), "' b\r\n");
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* a = files.openFile(ide.path("sub/a.zub"));
    ModuleWindow* b = files.openFile(ide.path("b.zub"));
    a->editor()->append("x");
    b->editor()->append("y");
    QVERIFY(QDir(ide.path(".")).rename("sub", "moved"));
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QVERIFY(!files.save());
    QVERIFY2(message.contains(ide.path("sub/a.zub")), qPrintable(message));
    QVERIFY2(message.contains("No such file or directory"), qPrintable(message));
    QVERIFY(a->isModified());
    QCOMPARE(ReadBytes(ide.path("moved/a.zub")), QByteArray("' a\r\n"));
    // The windows after the failed one were not written.
    QCOMPARE(ReadBytes(ide.path("b.zub")), QByteArray("' b\r\n"));
    QVERIFY(b->isModified());
  }

  void openFailureShown_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.zub" << QByteArray() << "no such file";
    QTest::newRow("folder") << "folder.zub" << QByteArray() << "folder";
    QTest::newRow("binary") << "binary.zub" << QByteArray("Procedure MAIN:\0\x01", 17) << "zero byte";
  }

  void openFailureShown() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    Ide ide;
    if (name == "folder.zub") QVERIFY(QDir(ide.path(".")).mkdir(name));
    if (name == "binary.zub") WriteBytes(ide.path(name), bytes);
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QVERIFY(!ide.window().fileCommands().openFile(ide.path(name)));
    QVERIFY2(message.contains(ide.path(name)), qPrintable(message));
    QVERIFY2(message.contains(reason), qPrintable(message));
    QVERIFY(ide.window().moduleWindows().isEmpty());
  }

  // Opening a file that is open already shows its window.
  void openTwiceShowsTheWindow() {
    Ide ide;
    WriteBytes(ide.path("a.zub"), "' a\r\n");
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* a = files.openFile(ide.path("a.zub"));
    files.newModule();
    QCOMPARE(files.openFile(ide.path("./a.zub")), a);
    QCOMPARE(ide.window().currentModuleWindow(), a);
    QCOMPARE(ide.window().moduleWindows().size(), 2);
  }

  // The Open dialog: its title and filter, and the file it opens.
  void openDialog() {
    Ide ide;
    WriteBytes(ide.path("chosen.zub"), "' chosen\r\n");
    FileDialogSeen seen;
    AnswerFileDialog(ide.path("chosen.zub"), &seen);
    ModuleWindow* window = ide.window().fileCommands().open(ide.path("."));
    QVERIFY(window);
    QCOMPARE(seen.title, QString("Open"));
    QCOMPARE(seen.filters, QStringList{"ZUB-Basic Files (*.zub)"});
    QCOMPARE(window->caption(), QString("chosen.zub"));
  }

  // Closing changed text asks: Cancel keeps the window, Discard closes it
  // and leaves the file, Save writes it (asking for a name when new).
  void unsavedQuestion() {
    Ide ide;
    WriteBytes(ide.path("a.zub"), "' a\r\n");
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* a = files.openFile(ide.path("a.zub"));
    a->editor()->append("x = 1\r\n");
    QString question;
    AnswerMessageBox(QMessageBox::Cancel, &question);
    QVERIFY(!a->close());
    QVERIFY(question.contains("a.zub"));
    QCOMPARE(ide.window().moduleWindows(), QList<ModuleWindow*>{a});

    AnswerMessageBox(QMessageBox::Discard);
    ide.window().action("mnuFileClose")->trigger();
    QVERIFY(ide.window().moduleWindows().isEmpty());
    QCOMPARE(ReadBytes(ide.path("a.zub")), QByteArray("' a\r\n"));

    ModuleWindow* fresh = files.newModule();
    fresh->editor()->append("' mine\r\n");
    AnswerInTurn({BoxAnswer(QMessageBox::Save), FileAnswer(ide.path("mine.zub"))});
    QVERIFY(fresh->close());
    QVERIFY(ReadBytes(ide.path("mine.zub")).endsWith("' mine\r\n"));

    // Unchanged text closes without a question.
    ModuleWindow* clean = files.openFile(ide.path("mine.zub"));
    NoDialogExpected noDialog;
    QVERIFY(clean->close());
    QCOMPARE(noDialog.shown(), 0);
  }

  // Exit asks about each changed window; a Cancel keeps the program open.
  void exitAsks() {
    Ide ide;
    FileCommands& files = ide.window().fileCommands();
    ModuleWindow* first = files.newModule();
    ModuleWindow* second = files.newModule();
    first->editor()->append("x");
    second->editor()->append("y");
    AnswerInTurn({BoxAnswer(QMessageBox::Discard), BoxAnswer(QMessageBox::Cancel)});
    QVERIFY(!ide.window().close());
    QVERIFY(ide.window().isVisible());
    QCOMPARE(ide.window().moduleWindows(), QList<ModuleWindow*>{second});
  }

  // The three recent files of the File menu, newest first, kept in the settings.
  void recentFiles() {
    Ide ide;
    FileCommands& files = ide.window().fileCommands();
    for (const char* name : {"a.zub", "b.zub", "c.zub", "d.zub"}) {
      WriteBytes(ide.path(name), "' x\r\n");
      files.openFile(ide.path(name));
    }
    MainWindow& main = ide.window();
    QCOMPARE(main.action("mnuFileMRU1")->text(), QString("&1 d.zub"));
    QCOMPARE(main.action("mnuFileMRU2")->text(), QString("&2 c.zub"));
    QCOMPARE(main.action("mnuFileMRU3")->text(), QString("&3 b.zub"));
    QVERIFY(main.action("mnuFileMRU3")->isVisible());

    for (ModuleWindow* window : main.moduleWindows()) QVERIFY(window->close());
    QCoreApplication::processEvents();
    main.action("mnuFileMRU2")->trigger();
    QCOMPARE(main.moduleWindows().size(), 1);
    QCOMPARE(main.currentModuleWindow()->fileName(), ide.path("c.zub"));
    QCOMPARE(main.action("mnuFileMRU1")->text(), QString("&1 c.zub"));

    MainWindow again(ide.settings());
    QCOMPARE(again.action("mnuFileMRU1")->data().toString(), ide.path("c.zub"));
    QCOMPARE(again.action("mnuFileMRU2")->data().toString(), ide.path("d.zub"));
  }

  void noRecentFiles() {
    Ide ide;
    for (int i = 1; i <= 3; ++i) QVERIFY(!ide.window().action(QString("mnuFileMRU%1").arg(i))->isVisible());
    QVERIFY(!ide.window().action("mnuFileBar3")->isVisible());
  }

  // A file changed by another program while its window is open: the window
  // offers to read it again, or to keep its own text, which Save then
  // writes without asking again.
  void changeOnDiskIsOffered() {
    Ide ide;
    WriteBytes(ide.path("a.zub"), "' first\r\n");
    ModuleWindow* a = ide.window().fileCommands().openFile(ide.path("a.zub"));
    QVERIFY(ide.window().fileCommands().watcher().files().contains(ide.path("a.zub")));
    QString question;
    AnswerMessageBox(QMessageBox::Yes, &question);
    WriteBytes(ide.path("a.zub"), "' from another program\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 10000);
    QVERIFY(question.contains("a.zub has been changed by another program"));
    QTRY_COMPARE(a->text(), QByteArray("' from another program\r\n"));
    QVERIFY(!a->isModified());

    // Keep: the window's text stays, marked as changed; Save writes it.
    a->editor()->append("x = 1\r\n");
    question.clear();
    AnswerMessageBox(QMessageBox::No, &question);
    // Replaced by a rename, as editors save: the new file is watched too.
    WriteBytes(ide.path("b.tmp"), "' third\r\n");
    QVERIFY(QFile::remove(ide.path("a.zub")) && QFile::rename(ide.path("b.tmp"), ide.path("a.zub")));
    QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 10000);
    QVERIFY(question.contains("lose the changes made here"));
    QVERIFY(a->text().endsWith("x = 1\r\n"));
    QVERIFY(a->isModified());
    {
      NoDialogExpected noDialog;
      ide.window().action("mnuFileSave")->trigger();
      QCOMPARE(noDialog.shown(), 0);
    }
    QCOMPARE(ReadBytes(ide.path("a.zub")), a->text());
    // The window's own save asks nothing.
    NoDialogExpected noDialog;
    a->editor()->append("y = 2\r\n");
    ide.window().action("mnuFileSave")->trigger();
    QTest::qWait(300);
    QCOMPARE(noDialog.shown(), 0);
  }

  // Save over a file that changed on disk since it was read asks first;
  // Cancel leaves the other program's text in the file.
  void saveOverAChangedFileAsks() {
    Ide ide;
    WriteBytes(ide.path("a.zub"), "' first\r\n");
    ModuleWindow* a = ide.window().fileCommands().openFile(ide.path("a.zub"));
    a->editor()->append("' mine\r\n");
    // Changed, and saved before the watcher's news arrives.
    WriteBytes(ide.path("a.zub"), "' theirs\r\n");
    QString question;
    AnswerMessageBox(QMessageBox::Cancel, &question);
    QVERIFY(!ide.window().fileCommands().saveWindow(*a));
    QVERIFY(question.contains("changed by another program since it was read here"));
    QCOMPARE(ReadBytes(ide.path("a.zub")), QByteArray("' theirs\r\n"));
    AnswerMessageBox(QMessageBox::Save);
    QVERIFY(ide.window().fileCommands().saveWindow(*a));
    QCOMPARE(ReadBytes(ide.path("a.zub")), a->text());
    // Let the watcher's news of these writes pass: no question follows.
    NoDialogExpected noDialog;
    QTest::qWait(300);
    QCOMPARE(noDialog.shown(), 0);
  }

  // A pipe or a device is no module: Open says so at once instead of
  // waiting for a writer, and Save never replaces one.
  void pipesAreNeitherOpenedNorReplaced() {
    Ide ide;
    const QString pipe = ide.path("pipe.zub");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QCOMPARE(ide.window().fileCommands().openFile(pipe), nullptr);
    QCOMPARE(message, QString("Cannot open %1: it is a named pipe, not a file").arg(pipe));
    QString error;
    QVERIFY(!WriteModuleFile(pipe, "' x\r\n", error));
    QCOMPARE(error, QString("Cannot save %1: it is a named pipe, not a file").arg(pipe));
    QVERIFY(!WriteModuleFile("/dev/null", "' x\r\n", error));
    QCOMPARE(error, QString("Cannot save /dev/null: it is a character device, not a file"));
    QFileInfo info(pipe);
    QVERIFY(!info.isFile() && info.exists());
  }
};

ZUB_IDE_TEST(FileCommandsTest, "file_commands")

}  // namespace zub::ide::test

#include "file_commands_test.moc"
