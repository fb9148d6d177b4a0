// New Project and the project panel's changes: after each change the
// project is saved and its file on disk read back; names are checked as
// zubc checks them; the files of removed entries stay.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/new_project_dialog.h"
#include "ide/picture_png.h"
#include "ide/project_commands.h"
#include "ide/project_edit_commands.h"
#include "ide/project_panel.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

// Finds a named descendant widget of type T; when none is found, qFatal ends the whole test run
// instead of returning null, so every caller can use the result without checking it.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(name);
  if (!child) qFatal("no child %s", name);
  return child;
}

// Loads the project file as it now is on disk. On a load failure only the first error is printed
// as a warning, and whatever project the result holds is still returned, so the comparisons that
// follow fail with the reason printed just above them.
ProjectFile OnDisk(const QString& path) {
  const ProjectFileResult read = LoadProjectFile(path.toStdString());
  if (!read.ok()) qWarning("%s", FormatProjectFileError(read.errors[0]).c_str());
  return read.project;
}

// Tile names in the order the project file lists them, so comparisons check that order as well as
// the names.
std::vector<std::string> TileNames(const ProjectFile& project) {
  std::vector<std::string> names;
  for (const ProjectTile& tile : project.tiles) names.push_back(tile.name);
  return names;
}

// zubc's verdict on the project file as it is on disk.
int ZubcExit(const QString& project, const QString& out, QString* output = nullptr) {
  // Merged channels put zubc's error output and its normal output into one stream, so output holds
  // both in the order they were written.
  QProcess zubc;
  zubc.setProcessChannelMode(QProcess::MergedChannels);
  zubc.start(QStringLiteral(ZUB_BINARY_DIR) + "/zubc", {"-q", "-o", out, project});
  // Gives up after 30 seconds; a process that never started or never finished returns -1, which no
  // test expects.
  if (!zubc.waitForFinished(30000)) return -1;
  // The output is read only when a caller asks for it; the exit code alone is the verdict.
  if (output) *output = QString::fromUtf8(zubc.readAll());
  return zubc.exitCode();
}

}  // namespace

// Each slot makes its own Ide and works only under ide.path, creating projects and files there and
// reading them back from disk.
class ProjectChangesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // File, New Project makes the folder, the project file and a main module
  // whose MAIN compiles, and opens them.
  void newProjectDialog() {
    Ide ide;
    MainWindow& main = ide.window();
    QString where;
    // The callback is registered before the menu action is triggered, because the modal dialog
    // blocks until it is closed; the callback fills the fields and presses OK.
    WhenModal([&](QWidget* dialog) {
      QCOMPARE(dialog->objectName(), QString("frmNewProject"));
      Child<QLineEdit>(dialog, "txtName")->setText("rocket");
      Child<QLineEdit>(dialog, "txtFolder")->setText(ide.path("games"));
      // With Check2 cleared, the checks below expect the saved project to have ti89 alone and the
      // build to write only the .89z.
      Child<QCheckBox>(dialog, "Check2")->setChecked(false);
      where = Child<QLabel>(dialog, "lblWhere")->text();
      Child<QPushButton>(dialog, "cmdOK")->click();
    });
    main.action("mnuFileNewProject")->trigger();
    const QString project = ide.path("games/rocket/rocket.zubproj");
    QVERIFY2(where.contains(project), qPrintable(where));
    QCOMPARE(main.projectFile(), project);
    QCOMPARE(main.moduleWindows().size(), 1);
    QCOMPARE(main.moduleWindows()[0]->fileName(), ide.path("games/rocket/main.zub"));
    const ProjectFile saved = OnDisk(project);
    QCOMPARE(saved.name, std::string("rocket"));
    QVERIFY(saved.ti89 && !saved.ti92p);
    QCOMPARE(saved.modules, std::vector<std::string>{"main.zub"});
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("games/rocket/rocket.89z")));
    QVERIFY(!QFile::exists(ide.path("games/rocket/rocket.9xz")));
    // zubc must also accept the project file exactly as the dialog wrote it.
    QCOMPARE(ZubcExit(project, ide.path("zubc")), 0);
  }

  // Names zubc refuses, no model, and a folder in use are refused before
  // anything is made.
  void newProjectRefused() {
    Ide ide;
    QDir().mkpath(ide.path("used/game"));
    WriteBytes(ide.path("used/game/keep.txt"), "x");
    QDir().mkpath(ide.path("used/empty"));
    // An empty problem means that creation must succeed.
    struct Case {
      NewProject values;
      QString problem;
    };
    // In each NewProject, the name and the parent folder come first, followed by the two model
    // flags; the case with both flags false is the one refused for having no model.
    const Case cases[] = {
        {{"9lives", ide.path("a"), true, true}, "Invalid on-calculator name \"9lives\""},
        {{"toolongname", ide.path("a"), true, true}, "Invalid on-calculator name"},
        {{"my-game", ide.path("a"), true, true}, "Invalid on-calculator name"},
        {{"game", ide.path("a"), false, false}, "at least one model"},
        {{"game", ide.path("used"), true, true}, "exists already"},
        {{"empty", ide.path("used"), true, true}, ""},  // an empty folder is taken
    };
    for (const Case& c : cases) {
      QString error;
      const QString made = CreateProject(c.values, error);
      if (c.problem.isEmpty()) {
        QVERIFY2(!made.isEmpty(), qPrintable(error));
      } else {
        QVERIFY2(made.isEmpty() && error.contains(c.problem), qPrintable(error));
      }
    }
    // None of the refused cases made folder a, and used/game still holds only keep.txt, so each
    // refusal came before anything was written.
    QVERIFY(!QFileInfo::exists(ide.path("a")));
    QCOMPARE(QDir(ide.path("used/game")).entryList(QDir::Files), QStringList{"keep.txt"});

    // The dialog stays open on a refused name.
    QString message;
    bool stayed = false;
    WhenModal([&](QWidget* dialog) {
      Child<QLineEdit>(dialog, "txtName")->setText("_x");
      Child<QLineEdit>(dialog, "txtFolder")->setText(ide.path("b"));
      // The box is answered ahead of time, because the refused name shows it modally when OK is
      // clicked; stayed is read before Cancel closes the dialog.
      AnswerMessageBox(QMessageBox::Ok, &message);
      Child<QPushButton>(dialog, "cmdOK")->click();
      stayed = dialog->isVisible();
      Child<QPushButton>(dialog, "cmdCancel")->click();
    });
    // After Cancel, newProject reports false and the folder b is never made.
    QVERIFY(!ide.window().projectCommands().newProject());
    QVERIFY(stayed);
    QVERIFY2(message.startsWith("Invalid on-calculator name \"_x\""), qPrintable(message));
    QVERIFY(!QFileInfo::exists(ide.path("b")));
  }

  // Modules: added new and existing, moved, renamed, removed; the project
  // file on disk after each change and save.
  void moduleChanges() {
    Ide ide;
    MainWindow& main = ide.window();
    QString error;
    const QString project = CreateProject({"mods", ide.path("."), true, true}, error);
    QVERIFY2(!project.isEmpty(), qPrintable(error));
    // The project file's first line as CreateProject wrote it; it is compared again after all the
    // saves below.
    const QByteArray header = ReadBytes(project).split('\n').first();
    QVERIFY(main.projectCommands().openProject(project));
    ProjectEditCommands& edits = main.projectCommands().edits();
    ProjectCommands& commands = main.projectCommands();
    // Saves, then returns the module list read back from disk. A failed save returns a list that
    // matches no expected one, so the comparison shows the failure.
    auto saved = [&] {
      const bool ok = commands.save();
      return ok ? OnDisk(project).modules : std::vector<std::string>{"save failed"};
    };
    using Names = std::vector<std::string>;

    QVERIFY(edits.addNewModule("enemies"));
    QVERIFY(main.project().changed);
    QVERIFY(QFile::exists(ide.path("mods/enemies.zub")));
    QCOMPARE(main.currentModuleWindow()->fileName(), ide.path("mods/enemies.zub"));
    QCOMPARE(saved(), (Names{"main.zub", "enemies.zub"}));
    QVERIFY(!main.project().changed);

    // Moves the module at index 1 up by one place; moving index 0 up is refused.
    QVERIFY(edits.moveModule(1, -1));
    QCOMPARE(saved(), (Names{"enemies.zub", "main.zub"}));
    QVERIFY(!edits.moveModule(0, -1));  // the first stays first

    // Renaming renames the file and the window, and saves the project.
    QVERIFY(edits.renameModule(0, "foes.zub"));
    QVERIFY(!QFile::exists(ide.path("mods/enemies.zub")));
    QVERIFY(QFile::exists(ide.path("mods/foes.zub")));
    // Checked without calling saved(), because renaming writes the project file by itself.
    QCOMPARE(OnDisk(project).modules, (Names{"foes.zub", "main.zub"}));
    QVERIFY(main.findModuleWindow(ide.path("mods/foes.zub")));
    // A refused change shows a modal message box, so it is answered before the call that would
    // otherwise block.
    AnswerMessageBox(QMessageBox::Ok);
    QVERIFY(!edits.renameModule(0, "main"));  // main.zub exists

    QVERIFY(edits.removeModule(0));
    QCOMPARE(saved(), (Names{"main.zub"}));
    QVERIFY(QFile::exists(ide.path("mods/foes.zub")));  // the file stays
    AnswerMessageBox(QMessageBox::Ok);
    QVERIFY(!edits.removeModule(0));  // the last module stays

    WriteBytes(ide.path("shared.zub"), "Procedure Helper:\r\n  Clear\r\n");
    QVERIFY(edits.addExistingModule(ide.path("shared.zub")));
    AnswerMessageBox(QMessageBox::Ok);
    QVERIFY(!edits.addExistingModule(ide.path("shared.zub")));  // listed already
    // A module outside the project folder is stored as a path relative to that folder.
    QCOMPARE(saved(), (Names{"main.zub", "../shared.zub"}));
    // The program as saved compiles, in zubc as in the IDE.
    QCOMPARE(ZubcExit(project, ide.path("zubc")), 0);
    // The file's own first line is kept through every save.
    QCOMPARE(ReadBytes(project).split('\n').first(), header);
  }

  // The panel's own buttons: Rename asks the new name, Up and Down follow
  // the choice.
  void panelActions() {
    Ide ide;
    MainWindow& main = ide.window();
    QString error;
    const QString project = CreateProject({"panel", ide.path("."), true, true}, error);
    QVERIFY(main.projectCommands().openProject(project));
    ProjectPanel* panel = main.projectPanel();
    // Answers the name prompt; the new module becomes index 1, the last entry, so only Up is
    // enabled.
    WhenModal([](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      input->setTextValue("second");
      input->accept();
    });
    panel->newModuleAction->trigger();
    QCOMPARE(panel->current().group, ProjectGroup::Modules);
    QCOMPARE(panel->current().index, 1);
    QVERIFY(panel->moveUpAction->isEnabled());
    QVERIFY(!panel->moveDownAction->isEnabled());
    panel->moveUpAction->trigger();
    QCOMPARE(panel->current().index, 0);
    QCOMPARE(panel->tree()->topLevelItem(0)->child(0)->text(0), QString("second.zub"));
    WhenModal([](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      input->setTextValue("hero");
      input->accept();
    });
    panel->newTileActions[1]->trigger();
    QCOMPARE(panel->current().group, ProjectGroup::Tiles);
    WhenModal([](QWidget* dialog) {
      auto* input = qobject_cast<QInputDialog*>(dialog);
      // The rename prompt opens with the current name filled in.
      QCOMPARE(input->textValue(), QString("hero"));
      input->setTextValue("player");
      input->accept();
    });
    panel->renameAction->trigger();
    QCOMPARE(panel->tree()->topLevelItem(1)->child(0)->text(0), QString("player  (16 x 16)"));
    // The rename left the project unsaved, hence the asterisk; answering Save when the window
    // closes writes the file that is read back below.
    QVERIFY(main.windowTitle().endsWith("panel.zubproj *"));
    AnswerMessageBox(QMessageBox::Save);
    QVERIFY(main.close());
    const ProjectFile saved = OnDisk(project);
    QCOMPARE(saved.modules, (std::vector<std::string>{"second.zub", "main.zub"}));
    QCOMPARE(TileNames(saved), std::vector<std::string>{"player"});
  }

  // Pictures: new ones, copies of PNG files, renamed, removed; names as
  // zubc takes them.
  void pictureChanges() {
    Ide ide;
    MainWindow& main = ide.window();
    QString error;
    const QString project = CreateProject({"pics", ide.path("."), true, true}, error);
    QVERIFY(main.projectCommands().openProject(project));
    ProjectEditCommands& edits = main.projectCommands().edits();

    // Tiles and bitmaps are listed apart: after these calls there are two tiles, hero and dot
    // (size 8), and one bitmap.
    QVERIFY(edits.addNewPicture(PictureKind::Tile(16), "hero"));
    QVERIFY(edits.addNewPicture(PictureKind::Bitmap(), "title", 160, 100));
    QVERIFY(edits.addNewPicture(PictureKind::Tile(8), "dot"));
    QVERIFY(main.projectCommands().save());
    ProjectFile saved = OnDisk(project);
    QCOMPARE(saved.tiles.size(), std::size_t{2});
    QCOMPARE(saved.tiles[0].image, std::string("pictures/hero.png"));
    QCOMPARE(saved.tiles[1].size, 8);
    QCOMPARE(saved.bitmaps[0].image, std::string("pictures/title.png"));
    const PictureRead hero = ReadPicturePng(ide.path("pics/pictures/hero.png"), PictureKind::Tile(16));
    QVERIFY(hero.problem.isEmpty() && hero.error.isEmpty());
    // A new tile starts fully transparent, while a new bitmap starts white.
    QCOMPARE(hero.picture, GrayPicture(16, 16, kPixelTransparent));
    const PictureRead title = ReadPicturePng(ide.path("pics/pictures/title.png"), PictureKind::Bitmap());
    QCOMPARE(title.picture, GrayPicture(160, 100, kPixelWhite));

    // Names zubc refuses, each with its reason.
    struct Refused {
      const char* name;
      const char* reason;
    };
    // HERO clashes with hero despite the different case, and title clashes with the bitmap, so
    // names must differ across both groups. Each expected reason is a fragment of the message
    // shown.
    const Refused refused[] = {
        {"HERO", "has that name already"},
        {"title", "has that name already"},
        {"9lives", "not a valid name"},
        {"my-tile", "not a valid name"},
        {"d0", "d0"},
        {"", "not a valid name"},
    };
    for (const Refused& r : refused) {
      QString message;
      AnswerMessageBox(QMessageBox::Ok, &message);
      QVERIFY2(!edits.addNewPicture(PictureKind::Tile(8), r.name), r.name);
      QVERIFY2(message.contains(r.reason), qPrintable(r.name + (": " + message)));
    }
    // No refused name added a tile.
    QCOMPARE(main.project().contents.tiles.size(), std::size_t{2});

    QVERIFY(edits.renamePicture({ProjectGroup::Tiles, 0}, "Player"));
    // Changing only the case of its own name is allowed; Dot is refused because the tile dot
    // exists.
    QVERIFY(edits.renamePicture({ProjectGroup::Tiles, 0}, "player"));  // its own name in other letters
    AnswerMessageBox(QMessageBox::Ok);
    QVERIFY(!edits.renamePicture({ProjectGroup::Tiles, 0}, "Dot"));
    // Removes dot, the tile at index 1; its PNG stays in pictures/.
    QVERIFY(edits.removePicture({ProjectGroup::Tiles, 1}));
    QVERIFY(main.projectCommands().save());
    saved = OnDisk(project);
    QCOMPARE(TileNames(saved), std::vector<std::string>{"player"});
    QVERIFY(QFile::exists(ide.path("pics/pictures/dot.png")));  // the file stays

    // From a PNG: copied byte for byte into pictures/, a tile's size taken
    // from it; one zubc would refuse is not added.
    const QString grass = SamplesFolder() + "/SpriteGame/art/grass.png";
    // The flag selects a tile (true) or a bitmap (false). grass.png becomes a 16 x 16 tile, and as
    // a bitmap it is refused with a message giving its size.
    QVERIFY(edits.addPictureFromPng(true, "grass", grass));
    QCOMPARE(ReadBytes(ide.path("pics/pictures/grass.png")), ReadBytes(grass));
    QVERIFY(edits.addPictureFromPng(false, "splash", SamplesFolder() + "/SpriteGame/art/title.png"));
    QString message;
    AnswerMessageBox(QMessageBox::Ok, &message);
    QVERIFY(!edits.addPictureFromPng(false, "wrong", grass));
    QVERIFY2(message.contains("16 x 16"), qPrintable(message));
    QVERIFY(main.projectCommands().save());
    saved = OnDisk(project);
    QCOMPARE(saved.tiles.back().size, 16);
    QCOMPARE(saved.tiles.back().image, std::string("pictures/grass.png"));
    // pictures/title.png was already taken by the new bitmap, so the copy is stored as
    // title_2.png.
    QCOMPARE(saved.bitmaps.back().image, std::string("pictures/title_2.png"));  // title.png was taken
    QCOMPARE(ZubcExit(project, ide.path("zubc")), 0);
  }
};

// Registers the class under the name project_changes.
ZUB_IDE_TEST(ProjectChangesTest, "project_changes")

}  // namespace zub::ide::test

#include "project_changes_test.moc"
