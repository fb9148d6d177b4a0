// The Welcome window's gallery of samples: each with the screen zubsim
// made of it at build time; opening one copies it into the user's folder
// and opens the copy, so the samples stay as shipped.
#include "ide/sample_gallery.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "ide/app_paths.h"
#include "ide/build_commands.h"
#include "ide/file_commands.h"
#include "ide/project_commands.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

QWidget* Welcome(MainWindow& main) {
  main.action("mnuWelc")->trigger();
  return main.findChild<QWidget*>("frmWelcome");
}

// Answers the copy offer with `folder`.
void CopyInto(const QString& folder) {
  WhenModal([folder](QWidget* dialog) {
    QCOMPARE(dialog->objectName(), QString("dlgCopySample"));
    dialog->findChild<QLineEdit*>("txtFolder")->setText(folder);
    dialog->findChild<QPushButton*>("cmdCopy")->click();
  });
}

QStringList Listing(const QString& folder) {
  QStringList files;
  for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
    files.append(info.fileName());
  return files;
}

}  // namespace

class SampleGalleryTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // Every sample has its screen, made by zubsim from the sample itself:
  // something drawn on it, in the calculator's grays.
  void screensMadeAtBuildTime() {
    for (const SampleInfo& sample : Samples()) {
      QVERIFY2(QFileInfo::exists(SamplesFolder() + "/" + sample.path), qPrintable(sample.path));
      const QImage screen = SampleScreen(sample.id);
      QVERIFY2(!screen.isNull(), qPrintable(sample.id));
      QVERIFY(screen.width() >= 160 && screen.height() >= 100);
      int dark = 0;
      for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x) dark += qGray(screen.pixel(x, y)) < 128;
      QVERIFY2(dark > 20, qPrintable(sample.id));
    }
    // The game's screen is its title picture, in gray levels.
    const QImage game = SampleScreen("SpriteGame");
    bool grays[4] = {};
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 160; ++x) grays[qGray(game.pixel(x, y)) / 64] = true;
    QVERIFY(grays[0] && grays[1] && grays[2] && grays[3]);
  }

  // The sample game, compiled by zubc and played in zubsim: a game ends at
  // the third star missed (or when ESC is held), its score is the last one
  // shown, and the menu then shows it as the best.
  void catchGamePlays() {
    QTemporaryDir out;
    QProcess zubc;
    zubc.start(QStringLiteral(ZUB_BINARY_DIR) + "/zubc",
               {"-q", "-o", out.path(), SamplesFolder() + "/CatchGame/catch.zubproj"});
    QVERIFY(zubc.waitForFinished(30000));
    QCOMPARE(zubc.exitCode(), 0);
    auto play = [&](const QStringList& extra) {
      QProcess sim;
      sim.start(QStringLiteral(ZUBSIM_PATH), extra + QStringList{out.filePath("catch.89z")});
      sim.waitForFinished(60000);
      return QString::fromUtf8(sim.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    // ENTER plays, a key after the game, ESC leaves the menu.
    QStringList lines = play({"--keys", "13,13,264"});
    QCOMPARE(lines.last(), QString("End: program returned"));
    QStringList scores = lines.filter("Score ");
    QVERIFY(!scores.isEmpty());
    QRegularExpression last(R"(Score (\d+)   Missed 3)");
    const QRegularExpressionMatch end = last.match(scores.last());
    QVERIFY2(end.hasMatch(), qPrintable(scores.last()));
    QCOMPARE(lines.filter("Missed 3").size(), 2);  // one frame, drawn in both planes
    const QString score = end.captured(1);
    QVERIFY(lines.contains("DrawStr 50 40 \"Game over: " + score + "\""));
    QVERIFY(lines.contains("DrawStr 44 92 \"Best: " + score + "\""));
    // ESC held from the start of the game ends it at once, with no score.
    lines = play({"--keys", "13,13,264", "--hold", "KEY89_ESC@0-"});
    QVERIFY(lines.contains("DrawStr 50 40 \"Game over: 0\""));
    QVERIFY(lines.filter("Missed 1").isEmpty());
  }

  // The gallery's button copies the project and opens the copy; a second
  // copy takes a name of its own; the samples folder stays as it was.
  void openCopyOfProject() {
    Ide ide;
    MainWindow& main = ide.window();
    const QStringList shipped = Listing(SamplesFolder() + "/SpriteGame");
    QWidget* welcome = Welcome(main);
    QVERIFY(welcome);
    QVERIFY(welcome->findChild<QLabel*>("imgSpriteGame"));
    CopyInto(ide.path("mine"));
    welcome->findChild<QPushButton*>("cmdSampleSpriteGame")->click();
    QCOMPARE(main.projectFile(), ide.path("mine/SpriteGame/game.zubproj"));
    QCOMPARE(ReadBytes(ide.path("mine/SpriteGame/art/hero.png")),
             ReadBytes(SamplesFolder() + "/SpriteGame/art/hero.png"));
    QCOMPARE(main.moduleWindows()[0]->fileName(), ide.path("mine/SpriteGame/main.zub"));
    QVERIFY(main.buildCommands().compile());
    QVERIFY(QFile::exists(ide.path("mine/SpriteGame/sprites.89z")));
    QCOMPARE(Listing(SamplesFolder() + "/SpriteGame"), shipped);

    CopyInto(ide.path("mine"));
    QVERIFY(OpenSampleCopy(main, "SpriteGame/game.zubproj"));
    QCOMPARE(main.projectFile(), ide.path("mine/SpriteGame-2/game.zubproj"));
  }

  // Modules: one alone is copied as a file, a folder of modules whole and
  // opened in order; Open a Hello world project offers the copy too.
  void openCopyOfModules() {
    Ide ide;
    MainWindow& main = ide.window();
    CopyInto(ide.path("mine"));
    QVERIFY(OpenSampleCopy(main, "Scoreboard"));
    QCOMPARE(main.moduleWindows().size(), 3);
    QCOMPARE(main.moduleWindows()[0]->fileName(), ide.path("mine/Scoreboard/1_Main.zub"));
    QCOMPARE(main.moduleWindows()[2]->fileName(), ide.path("mine/Scoreboard/3_Board.zub"));
    QVERIFY(main.buildCommands().compile());

    QWidget* welcome = Welcome(main);
    CopyInto(ide.path("mine"));
    welcome->findChild<QPushButton*>("Command4")->click();
    QCOMPARE(main.currentModuleWindow()->fileName(), ide.path("mine/HelloWorld.zub"));
    QCOMPARE(ReadBytes(ide.path("mine/HelloWorld.zub")), ReadBytes(SamplesFolder() + "/HelloWorld.zub"));

    // Cancelled: nothing copied, nothing opened.
    WhenModal([](QWidget* dialog) { dialog->close(); });
    QVERIFY(!OpenSampleCopy(main, "GuessNumber.zub"));
    QVERIFY(!QFile::exists(ide.path("mine/GuessNumber.zub")));
  }
};

ZUB_IDE_TEST(SampleGalleryTest, "sample_gallery")

}  // namespace zub::ide::test

#include "sample_gallery_test.moc"
