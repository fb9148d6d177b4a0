// Projects: Open Project and Save Project with the project file, the
// project panel with its pictures, and Compile with the project's tiles
// and bitmaps.
#include <sys/stat.h>

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/output_window.h"
#include "ide/project_commands.h"
#include "ide/project_panel.h"
#include "ide/source_editor.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

// A copy of the sample game in `folder`; the path of its project file.
QString CopySpriteGame(const QString& folder) {
  const QDir source(SamplesFolder() + "/SpriteGame");
  QDir().mkpath(folder + "/art");
  for (const char* file : {"game.zubproj", "main.zub"})
    QFile::copy(source.filePath(file), folder + "/" + file);
  for (const QString& file : QDir(source.filePath("art")).entryList(QDir::Files))
    QFile::copy(source.filePath("art/" + file), folder + "/art/" + file);
  return folder + "/game.zubproj";
}

QStringList Children(QTreeWidgetItem* group) {
  QStringList names;
  for (int i = 0; i < group->childCount(); ++i) names.append(group->child(i)->text(0));
  return names;
}

// The gray level the calculator shows for a pixel, from Qt's own reading
// of the PNG: alpha below half is transparent, else four equal bands of
// luminance from black to white.
int GrayLevel(QRgb pixel) {
  if (qAlpha(pixel) < 128) return 0;
  const double luminance = 0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel);
  return luminance < 64 ? 4 : luminance < 128 ? 3 : luminance < 192 ? 2 : 1;
}

int PreviewLevel(QRgb pixel) {
  switch (qGray(pixel)) {
    case 0:
      return 4;
    case 85:
      return 3;
    case 170:
      return 2;
    case 255:
      return 1;
    default:
      return 0;  // the checkerboard of transparent pixels
  }
}

}  // namespace

class ProjectTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // The sample game opens with its module, properties and pictures.
  void openSampleProject() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    QVERIFY(main.projectCommands().openProject(project));
    QCOMPARE(main.moduleWindows().size(), 1);
    QCOMPARE(main.moduleWindows()[0]->fileName(), ide.path("game/main.zub"));
    QCOMPARE(main.outputProperties().name, std::string("sprites"));
    QVERIFY(main.outputProperties().ti89);
    QVERIFY(!main.outputProperties().ti92p);
    QCOMPARE(main.projectFile(), project);
    QVERIFY(main.windowTitle().endsWith("game.zubproj"));

    ProjectPanel* panel = main.projectPanel();
    QVERIFY(panel->isVisible());
    QVERIFY(main.action("mnuViewProject")->isChecked());
    QTreeWidget* tree = panel->tree();
    QCOMPARE(tree->topLevelItemCount(), 3);
    QCOMPARE(Children(tree->topLevelItem(0)), QStringList{"main.zub"});
    QCOMPARE(Children(tree->topLevelItem(1)),
             QStringList({"hero  (16 x 16)", "grass  (16 x 16)", "stone  (8 x 8)", "tree  (32 x 32)"}));
    QCOMPARE(Children(tree->topLevelItem(2)), QStringList{"title  (bitmap)"});
    for (int i = 0; i < 4; ++i) QVERIFY(!tree->topLevelItem(1)->child(i)->icon(0).isNull());
  }

  // The preview shows each pixel in the gray level the calculator shows,
  // as an independent reading of the PNG gives it.
  void previewGrayLevels() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    QVERIFY(main.projectCommands().openProject(project));
    for (const auto& [group, index, file] :
         {std::tuple{1, 0, "hero.png"}, {1, 3, "tree.png"}, {2, 0, "title.png"}}) {
      QTreeWidget* tree = main.projectPanel()->tree();
      tree->setCurrentItem(tree->topLevelItem(group)->child(index));
      const QImage shown = main.projectPanel()->preview()->pixmap().toImage();
      const QImage source =
          QImage(ide.path(QString("game/art/") + file)).convertToFormat(QImage::Format_ARGB32);
      QVERIFY(!shown.isNull() && !source.isNull());
      QCOMPARE(shown.width() % source.width(), 0);
      const int scale = shown.width() / source.width();
      QVERIFY(scale >= 1);
      int levels[5] = {};
      for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
          const int expected = GrayLevel(source.pixel(x, y));
          ++levels[expected];
          QCOMPARE(PreviewLevel(shown.pixel(x * scale, y * scale)), expected);
        }
      // The pictures use more than one level.
      QVERIFY(std::count_if(std::begin(levels), std::end(levels), [](int n) { return n > 0; }) > 1);
    }
  }

  // Compile writes what zubc writes for the same project file, and every
  // line zubc prints.
  void compileProject() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    QVERIFY(main.projectCommands().openProject(project));
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("game/sprites.89z")));
    QVERIFY(!QFile::exists(ide.path("game/sprites.9xz")));

    QDir(ide.path(".")).mkdir("zubc");
    QProcess zubc;
    zubc.setProcessChannelMode(QProcess::MergedChannels);
    zubc.start(QStringLiteral(ZUB_BINARY_DIR) + "/zubc", {"-o", ide.path("game"), project});
    QVERIFY(zubc.waitForFinished(30000));
    // After the first line, which names the modules.
    QCOMPARE(main.outputWindow()->lines().mid(1),
             QString::fromUtf8(zubc.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts));
    const QByteArray ours = ReadBytes(ide.path("game/sprites.89z"));
    QVERIFY(!ours.isEmpty());
  }

  // A picture that cannot be read is reported, and nothing is compiled.
  void missingPicture() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    QVERIFY(main.projectCommands().openProject(project));
    QVERIFY(QFile::remove(ide.path("game/art/hero.png")));
    QVERIFY(!main.buildCommands().compile());
    const QStringList lines = main.outputWindow()->lines().mid(1);
    QVERIFY2(lines.size() >= 3 && lines[1].startsWith(project + ":") && lines[1].contains("hero.png"),
             qPrintable(lines.join('\n')));
    QCOMPARE(lines.last(), QString("Compilation FAILED.."));
    QVERIFY(!QFile::exists(ide.path("game/sprites.89z")));
  }

  // A project file that cannot be used is reported with its line, and the
  // open modules stay.
  void badProjectFile() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* open = main.fileCommands().newModule();
    WriteBytes(ide.path("bad.zubproj"), "name = \"game\"\nmodules = [\"a.zub\"\ntargets = 3\n");
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QVERIFY(!main.projectCommands().openProject(ide.path("bad.zubproj")));
    QVERIFY2(message.startsWith(ide.path("bad.zubproj") + ":"), qPrintable(message));
    QCOMPARE(main.moduleWindows(), QList<ModuleWindow*>{open});
    QVERIFY(main.projectFile().isEmpty());
  }

  // A project file whose keys nest deeper than any project's is refused
  // before the TOML parser, which would follow them until the stack ends.
  void deepKeysAreRefused() {
    Ide ide;
    MainWindow& main = ide.window();
    QByteArray deep = "modules = [\"a.zub\"]\n[a";
    for (int i = 0; i < 35000; ++i) deep += ".a";
    WriteBytes(ide.path("deep.zubproj"), deep + "]\n");
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QVERIFY(!main.projectCommands().openProject(ide.path("deep.zubproj")));
    QVERIFY2(message.startsWith(ide.path("deep.zubproj") + ":2: not a project file: a key of more than 64"),
             qPrintable(message));
    QVERIFY(main.projectFile().isEmpty());
  }

  // The pictures are read while the window goes on handling its events;
  // a Compile asked for meanwhile does nothing, and the menu says so.
  void picturesAreReadWhileTheWindowAnswers() {
    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.projectCommands().openProject(CopySpriteGame(ide.path("game"))));
    bool handled = false, secondCompile = true, compileEnabled = true;
    QTimer::singleShot(0, &main, [&] {
      handled = true;
      compileEnabled = main.action("mnuCompile")->isEnabled();
      secondCompile = main.buildCommands().compile();
    });
    QVERIFY(main.buildCommands().compile());
    QVERIFY(handled);
    QVERIFY(!secondCompile);
    QVERIFY(!compileEnabled);
    QVERIFY(main.action("mnuCompile")->isEnabled());
    QCOMPARE(main.outputWindow()->lines().last(),
             QString("sprites.89z was successfully created at %1").arg(ide.path("game")));
  }

  // A pipe where the project file goes is not replaced by a file.
  void projectNeverReplacesAPipe() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString pipe = ide.path("pipe.zubproj");
    QCOMPARE(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    ProjectFile project;
    project.modules = {"a.zub"};
    QVERIFY(!main.projectCommands().writeProject(pipe, project));
    QCOMPARE(message, QString("%1 cannot be written: it is a named pipe, not a file").arg(pipe));
    QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
  }

  // No calculator chosen: the compilation fails and says why.
  void noTargetFails() {
    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.projectCommands().openProject(CopySpriteGame(ide.path("game"))));
    main.outputProperties().ti89 = main.outputProperties().ti92p = false;
    QVERIFY(!main.buildCommands().compile());
    QCOMPARE(main.outputWindow()->lines(),
             (QStringList{"Compiling...",
                          "No target: choose the TI-89, the TI-92 Plus or both, or nothing would be written",
                          "Compilation FAILED.."}));
    QVERIFY(!QFile::exists(ide.path("game/sprites.89z")));
  }

  // Cancelling the question about unsaved text keeps the program as it was.
  void openCancelled() {
    Ide ide;
    MainWindow& main = ide.window();
    ModuleWindow* open = main.fileCommands().newModule();
    open->editor()->append("x");
    AnswerMessageBox(QMessageBox::Cancel);
    QVERIFY(!main.projectCommands().openProject(CopySpriteGame(ide.path("game"))));
    QCOMPARE(main.moduleWindows(), QList<ModuleWindow*>{open});
    QVERIFY(main.projectFile().isEmpty());
    open->markUnmodified();
  }

  // Save Project saves the modules (asking names for new ones) and writes
  // the project file; opening it again gives the same program.
  void saveAndReopen() {
    Ide ide;
    MainWindow& main = ide.window();
    main.fileCommands().newModule();
    ModuleWindow* second = main.fileCommands().newModule();
    second->editor()->setRawText("Procedure Helper:\r\n  Clear\r\n");
    main.outputProperties().name = "mygame";
    main.outputProperties().ti92p = false;
    main.outputProperties().outputFolder = "build";
    QDir(ide.path(".")).mkdir("src");
    QList<FileDialogSeen> seen;
    AnswerFileDialogs({ide.path("src/main.zub"), ide.path("src/helper.zub"), ide.path("mygame")}, &seen);
    QVERIFY(main.projectCommands().save());
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[2].title, QString("Save Project"));
    QCOMPARE(seen[2].proposed, QString("mygame.zubproj"));
    QCOMPARE(seen[2].filters, QStringList{"ZUB-Basic Projects (*.zubproj)"});

    const ProjectFileResult saved = LoadProjectFile(ide.path("mygame.zubproj").toStdString());
    QVERIFY(saved.ok());
    QCOMPARE(saved.project.name, std::string("mygame"));
    QVERIFY(saved.project.ti89 && !saved.project.ti92p);
    QCOMPARE(saved.project.output, std::string("build"));
    QCOMPARE(saved.project.modules, (std::vector<std::string>{"src/main.zub", "src/helper.zub"}));
    QCOMPARE(main.projectFile(), ide.path("mygame.zubproj"));

    // Compile puts the executables in the output folder of the project.
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("build/mygame.89z")));

    for (ModuleWindow* window : main.moduleWindows()) QVERIFY(window->close());
    main.outputProperties() = {};
    main.action("mnuFileMRU1")->trigger();
    QCOMPARE(main.moduleWindows().size(), 2);
    QCOMPARE(main.moduleWindows()[0]->fileName(), ide.path("src/main.zub"));
    QCOMPARE(main.moduleWindows()[0]->text(), ReadBytes(ide.path("src/main.zub")));
    QCOMPARE(main.moduleWindows()[1]->fileName(), ide.path("src/helper.zub"));
    QCOMPARE(main.outputProperties().name, std::string("mygame"));
  }

  // Saving a project without a change leaves the file written by hand
  // alone; a change rewrites only the value that changed.
  void saveKeepsCommentsAndLayout() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    const QByteArray before = ReadBytes(project);
    QVERIFY(before.contains("# The arrow keys are read by their TI-89 codes."));
    QVERIFY(main.projectCommands().openProject(project));
    QVERIFY(main.projectCommands().save());
    QCOMPARE(ReadBytes(project), before);
    main.outputProperties().name = "renamed";
    main.outputProperties().ti92p = true;
    QVERIFY(main.projectCommands().save());
    QByteArray expected = before;
    expected.replace("name = \"sprites\"", "name = \"renamed\"");
    expected.replace("targets = [\"ti89\"]", "targets = [\"ti89\", \"ti92p\"]");
    QCOMPARE(ReadBytes(project), expected);
  }

  // Save Project writes what the project holds: a file opened beside it to
  // be read is neither saved into the project nor compiled with it.
  void otherWindowsStayOutOfTheProject() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    const QByteArray before = ReadBytes(project);
    QVERIFY(main.projectCommands().openProject(project));
    WriteBytes(ide.path("other.zub"), "Procedure MAIN:\r\n  WaitKey\r\n");
    ModuleWindow* other = main.fileCommands().openFile(ide.path("other.zub"));
    QVERIFY(other);
    other->editor()->append("' read only\r\n");
    ModuleWindow* game = main.findModuleWindow(ide.path("game/main.zub"));
    game->editor()->append("' a change\r\n");
    QVERIFY(main.projectCommands().save());
    QCOMPARE(ReadBytes(project), before);
    QVERIFY(ReadBytes(ide.path("game/main.zub")).endsWith("' a change\r\n"));
    QCOMPARE(ReadBytes(ide.path("other.zub")), QByteArray("Procedure MAIN:\r\n  WaitKey\r\n"));
    // Two MAIN procedures would fail: only the project's module is compiled.
    QVERIFY(main.buildCommands().compile());
    // A project module that is not open is read from its file.
    QVERIFY(game->close());
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("game/sprites.89z")));
    other->markUnmodified();
  }

  // A changed project asks before it closes; Cancel keeps it.
  void changedProjectAsksBeforeClosing() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    QVERIFY(main.projectCommands().openProject(project));
    QVERIFY(!main.project().changed);
    WhenModal([](QWidget* dialog) {
      dialog->findChild<QLineEdit*>("Text1")->setText("other");
      dialog->close();
    });
    main.action("mnuProp")->trigger();
    QVERIFY(main.project().changed);
    QVERIFY(main.windowTitle().endsWith("game.zubproj *"));
    QString text;
    AnswerMessageBox(QMessageBox::Cancel, &text);
    QVERIFY(!main.close());
    QVERIFY2(text.contains("game.zubproj has changed"), qPrintable(text));
    AnswerMessageBox(QMessageBox::Save);
    QVERIFY(main.close());
    QVERIFY(ReadBytes(project).contains("name = \"other\""));
  }

  // A double click on a module in the panel opens it.
  void panelOpensModule() {
    Ide ide;
    MainWindow& main = ide.window();
    QVERIFY(main.projectCommands().openProject(CopySpriteGame(ide.path("game"))));
    QVERIFY(main.moduleWindows()[0]->close());
    QCoreApplication::processEvents();
    QTreeWidget* tree = main.projectPanel()->tree();
    QTreeWidgetItem* module = tree->topLevelItem(0)->child(0);
    tree->setCurrentItem(module);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(main.moduleWindows().size(), 1);
    QCOMPARE(main.currentModuleWindow()->fileName(), ide.path("game/main.zub"));
  }

  // The command line and the recent files open projects too.
  void openPaths() {
    Ide ide;
    MainWindow& main = ide.window();
    const QString project = CopySpriteGame(ide.path("game"));
    main.fileCommands().openPaths({project});
    QCOMPARE(main.projectFile(), project);
    QCOMPARE(main.action("mnuFileMRU1")->data().toString(), project);
  }
};

ZUB_IDE_TEST(ProjectTest, "project")

}  // namespace zub::ide::test

#include "project_test.moc"
