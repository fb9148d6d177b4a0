// The picture editor's PNG files: what it writes is what zubc imports,
// pixel for pixel; written again unchanged it is the same bytes; a PNG
// zubc would refuse is read with the reason and the nearest picture.
#include "ide/picture_png.h"

#include <QImage>
#include <QTest>

#include "ide/tests/ide_test_support.h"
#include "library/image_import.h"

namespace zub::ide::test {

namespace {

// A picture using every level, in a pattern that tells rows and columns
// apart.
GrayPicture Pattern(int width, int height, bool transparent) {
  GrayPicture picture(width, height, kPixelWhite);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int level = (x + 2 * y) % (transparent ? 5 : 4);
      picture.set(x, y, static_cast<Level>(transparent ? level : level + 1));
    }
  return picture;
}

}  // namespace

class PicturePngTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // zubc's import of the written files gives back every pixel.
  void roundTripThroughZubc() {
    QTemporaryDir dir;
    const GrayPicture tile = Pattern(16, 16, true);
    const GrayPicture bitmap = Pattern(240, 128, false);
    QString error;
    QVERIFY(WritePicturePng(dir.filePath("tile.png"), tile, PictureKind::Tile(16), error));
    QVERIFY(WritePicturePng(dir.filePath("map.png"), bitmap, PictureKind::Bitmap(), error));
    ProjectFile project;
    project.modules = {"main.zub"};
    project.tiles = {{"hero", 16, "tile.png", 1}};
    project.bitmaps = {{"map", "map.png", 2}};
    const ImportResult imported = ImportProjectItems(project, dir.filePath("game.zubproj").toStdString());
    QVERIFY(imported.ok());
    QCOMPARE(imported.items.items.size(), std::size_t{2});
    const TileRecord& record = imported.items.items[0].tile;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) QCOMPARE(record.At(y, x), tile.at(x, y));
    const BitmapRecord& map = imported.items.bitmaps[0];
    QCOMPARE(map.width, 240);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 240; ++x) QCOMPARE(map.At(y, x), bitmap.at(x, y));

    // Qt reads the same grays: the luminance bands' middles and alpha 0.
    const QImage qt = QImage(dir.filePath("tile.png")).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(qt.pixel(0, 0), qRgba(255, 255, 255, 0));  // (0 + 0) % 5: transparent
    QCOMPARE(qt.pixel(1, 0), qRgb(255, 255, 255));
    QCOMPARE(qt.pixel(2, 0), qRgb(170, 170, 170));
    QCOMPARE(qt.pixel(3, 0), qRgb(85, 85, 85));
    QCOMPARE(qt.pixel(4, 0), qRgb(0, 0, 0));
  }

  // Opened and saved without a change, a file is the same bytes.
  void sameBytesWhenSavedAgain() {
    QTemporaryDir dir;
    for (const auto& [kind, picture] : {std::pair{PictureKind::Tile(8), Pattern(8, 8, true)},
                                        {PictureKind::Bitmap(), Pattern(160, 100, false)}}) {
      QString error;
      QVERIFY(WritePicturePng(dir.filePath("a.png"), picture, kind, error));
      const PictureRead read = ReadPicturePng(dir.filePath("a.png"), kind);
      QVERIFY(read.problem.isEmpty() && read.error.isEmpty());
      QCOMPARE(read.picture, picture);
      QVERIFY(WritePicturePng(dir.filePath("b.png"), read.picture, kind, error));
      QCOMPARE(ReadBytes(dir.filePath("b.png")), ReadBytes(dir.filePath("a.png")));
    }
  }

  // A PNG zubc refuses: the reason, and the nearest picture zubc takes;
  // the file itself is not touched.
  void refusedPictures() {
    QTemporaryDir dir;
    QImage wide(20, 10, QImage::Format_ARGB32);
    wide.fill(qRgb(0, 0, 0));
    wide.setPixel(1, 2, qRgba(0, 0, 0, 0));
    QVERIFY(wide.save(dir.filePath("wide.png")));
    const QByteArray before = ReadBytes(dir.filePath("wide.png"));

    PictureRead read = ReadPicturePng(dir.filePath("wide.png"), PictureKind::Tile(16));
    QVERIFY2(read.problem.contains("20 x 10") && read.problem.contains("16 x 16"), qPrintable(read.problem));
    QCOMPARE(read.picture.width(), 16);
    QCOMPARE(read.picture.height(), 16);
    QCOMPARE(read.picture.at(0, 0), kPixelBlack);
    QCOMPARE(read.picture.at(1, 2), kPixelTransparent);
    QCOMPARE(read.picture.at(15, 9), kPixelBlack);
    QCOMPARE(read.picture.at(15, 10), kPixelTransparent);  // below the file's rows

    // A bitmap: the nearest size, transparent pixels made white.
    read = ReadPicturePng(dir.filePath("wide.png"), PictureKind::Bitmap());
    QCOMPARE(read.picture.width(), 160);
    QCOMPARE(read.picture.height(), 100);
    QVERIFY2(read.problem.contains("1 pixels are transparent, which only tiles may be"),
             qPrintable(read.problem));
    QCOMPARE(read.picture.at(1, 2), kPixelWhite);
    QCOMPARE(read.picture.at(0, 0), kPixelBlack);
    QCOMPARE(read.picture.at(50, 50), kPixelWhite);
    QCOMPARE(ReadBytes(dir.filePath("wide.png")), before);

    WriteBytes(dir.filePath("text.png"), "not a picture");
    read = ReadPicturePng(dir.filePath("text.png"), PictureKind::Bitmap());
    QVERIFY2(read.error.contains("not a PNG"), qPrintable(read.error));
  }
};

ZUB_IDE_TEST(PicturePngTest, "picture_png")

}  // namespace zub::ide::test

#include "picture_png_test.moc"
