// The main window's place and size in the section "Settings" of the
// per-user store: read at start-up with their defaults, written at exit
// as decimal text in twips.
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include "ide/tests/ide_test_support.h"
#include "ide/twips.h"
#include "ide/window_placement.h"

namespace zub::ide::test {

class SettingsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // Nothing stored: most of the screen, centred (the classic 6500 twips
  // square is too small for today's screens).
  void defaults() {
    QTemporaryDir dir;
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    MainWindow window(settings);
    const QRect expected = FirstStartGeometry(window.screen()->availableGeometry());
    QCOMPARE(window.pos(),
             QPoint(TwipsToPixels(PixelsToTwips(expected.x())), TwipsToPixels(PixelsToTwips(expected.y()))));
    QCOMPARE(window.size(), QSize(TwipsToPixels(PixelsToTwips(expected.width())),
                                  TwipsToPixels(PixelsToTwips(expected.height()))));
  }

  void storedPlacementRead() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("s.ini"),
               "[Settings]\nMainLeft=1500\nMainTop=300\nMainWidth=12000\nMainHeight=not a number\n");
    QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
    MainWindow window(settings);
    QCOMPARE(window.pos(), QPoint(TwipsToPixels(1500), TwipsToPixels(300)));
    const int firstHeight = FirstStartGeometry(window.screen()->availableGeometry()).height();
    QCOMPARE(window.size(), QSize(TwipsToPixels(12000), TwipsToPixels(PixelsToTwips(firstHeight))));
  }

  void writtenAtExit() {
    QTemporaryDir dir;
    {
      QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
      MainWindow window(settings);
      window.show();
      window.move(120, 90);
      window.resize(700, 500);
      QVERIFY(window.close());
    }
    const QByteArray stored = ReadBytes(dir.filePath("s.ini"));
    QVERIFY2(stored.startsWith("[Settings]\n"), stored.constData());
    for (const auto& [key, pixels] :
         {std::pair{"MainLeft", 120}, {"MainTop", 90}, {"MainWidth", 700}, {"MainHeight", 500}})
      QVERIFY2(stored.contains(QByteArray(key) + "=" + QByteArray::number(PixelsToTwips(pixels)) + "\n"),
               key);
    QVERIFY(stored.contains("First=1\n"));

    // What was written is where the next start opens.
    QSettings again(dir.filePath("s.ini"), QSettings::IniFormat);
    MainWindow next(again);
    QCOMPARE(next.pos(), QPoint(120, 90));
    QCOMPARE(next.size(), QSize(700, 500));
  }

  // A minimised window leaves the stored placement alone.
  void minimisedKeepsPlacement() {
    QTemporaryDir dir;
    WriteBytes(dir.filePath("s.ini"), "[Settings]\nMainLeft=1500\n");
    {
      QSettings settings(dir.filePath("s.ini"), QSettings::IniFormat);
      MainWindow window(settings);
      window.show();
      window.showMinimized();
      QVERIFY(window.isMinimized());
      QVERIFY(window.close());
    }
    QSettings stored(dir.filePath("s.ini"), QSettings::IniFormat);
    QCOMPARE(stored.value("Settings/MainLeft").toString(), QString("1500"));
    QVERIFY(!stored.contains("Settings/MainTop"));
    QCOMPARE(stored.value("Settings/First").toString(), QString("1"));
  }
};

ZUB_IDE_TEST(SettingsTest, "settings")

}  // namespace zub::ide::test

#include "settings_test.moc"
