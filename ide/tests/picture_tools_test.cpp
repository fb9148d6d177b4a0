// The picture editor's tools on small pictures, each expected picture
// drawn by hand: '.' transparent, 'w' white, 'l' light gray, 'd' dark
// gray, 'b' black.
#include <QTest>

#include "ide/gray_picture.h"
#include "ide/tests/ide_test_support.h"

namespace zub::ide::test {

namespace {

constexpr char kLevels[] = ".wldb";  // indexed by the level's value

GrayPicture Picture(const QStringList& rows) {
  GrayPicture picture(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()), kPixelWhite);
  for (int y = 0; y < rows.size(); ++y)
    for (int x = 0; x < rows[y].size(); ++x)
      picture.set(x, y, static_cast<Level>(QByteArray(kLevels).indexOf(rows[y][x].toLatin1())));
  return picture;
}

QStringList Rows(const GrayPicture& picture) {
  QStringList rows;
  for (int y = 0; y < picture.height(); ++y) {
    QString row;
    for (int x = 0; x < picture.width(); ++x) row += QChar::fromLatin1(kLevels[picture.at(x, y)]);
    rows.append(row);
  }
  return rows;
}

}  // namespace

class PictureToolsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { QuietOffscreenWarnings(); }

  // Each step of a line goes to the pixel nearest the exact line; both
  // ends are drawn, and drawn backwards it is the same line.
  void lines() {
    GrayPicture picture(4, 2, kPixelWhite);
    picture.line(0, 0, 3, 1, kPixelBlack);
    QCOMPARE(Rows(picture), QStringList({"bbww", "wwbb"}));
    GrayPicture backwards(4, 2, kPixelWhite);
    backwards.line(3, 1, 0, 0, kPixelBlack);
    QCOMPARE(backwards, picture);

    GrayPicture steep(3, 4, kPixelTransparent);
    steep.line(2, 0, 0, 3, kPixelDark);  // x = 2 - 2y/3: 2, 1.33, 0.67, 0
    QCOMPARE(Rows(steep), QStringList({"..d", ".d.", ".d.", "d.."}));
    GrayPicture dot(2, 2, kPixelWhite);
    dot.line(1, 1, 1, 1, kPixelLight);
    QCOMPARE(Rows(dot), QStringList({"ww", "wl"}));
    // Ends outside the picture: only the part inside is drawn.
    GrayPicture clipped(3, 1, kPixelWhite);
    clipped.line(-2, 0, 5, 0, kPixelBlack);
    QCOMPARE(Rows(clipped), QStringList({"bbb"}));
  }

  void rectangles() {
    GrayPicture outline(5, 4, kPixelWhite);
    outline.rectangle(RectFromCorners(3, 3, 1, 1), false, kPixelBlack);
    QCOMPARE(Rows(outline), QStringList({"wwwww", "wbbbw", "wbwbw", "wbbbw"}));
    GrayPicture filled(5, 4, kPixelTransparent);
    filled.rectangle(RectFromCorners(0, 1, 2, 2), true, kPixelLight);
    QCOMPARE(Rows(filled), QStringList({".....", "lll..", "lll..", "....."}));
    // Partly outside: the border that falls outside is not drawn.
    GrayPicture edge(3, 3, kPixelWhite);
    edge.rectangle({1, 1, 5, 5}, false, kPixelDark);
    QCOMPARE(Rows(edge), QStringList({"www", "wdd", "wdw"}));
  }

  // Flood fill goes through the four neighbours only: a diagonal gap in a
  // ring holds it.
  void floodFill() {
    GrayPicture picture = Picture({"wbbbw", "bwwwb", "bwwbw", "wbbww"});
    picture.fill(2, 1, kPixelDark);
    QCOMPARE(Rows(picture), QStringList({"wbbbw", "bdddb", "bddbw", "wbbww"}));
    picture.fill(4, 3, kPixelLight);  // the outside right, reached around the corner
    QCOMPARE(Rows(picture), QStringList({"wbbbw", "bdddb", "bddbl", "wbbll"}));
    picture.fill(0, 0, kPixelWhite);  // the same level: nothing
    QCOMPARE(Rows(picture), QStringList({"wbbbw", "bdddb", "bddbl", "wbbll"}));
    GrayPicture transparent = Picture({"..", ".b"});
    transparent.fill(0, 0, kPixelBlack);
    QCOMPARE(Rows(transparent), QStringList({"bb", "bb"}));
  }

  void selectionMoveCopyPaste() {
    GrayPicture picture = Picture({"bdww", "lbww", "wwww"});
    picture.move({0, 0, 2, 2}, 2, 1, kPixelWhite);
    QCOMPARE(Rows(picture), QStringList({"wwww", "wwbd", "wwlb"}));
    // Moved partly out: what falls outside is lost.
    picture.move({2, 1, 2, 2}, 1, 0, kPixelTransparent);
    QCOMPARE(Rows(picture), QStringList({"wwww", "ww.b", "ww.l"}));

    const GrayPicture piece = Picture({"dl", "bw", "ww"}).copy({0, 0, 2, 2});
    QCOMPARE(Rows(piece), QStringList({"dl", "bw"}));
    GrayPicture target(3, 3, kPixelTransparent);
    target.paste(piece, 1, 2);
    QCOMPARE(Rows(target), QStringList({"...", "...", ".dl"}));
    // A copy of a rectangle partly outside is the part inside.
    QCOMPARE(Rows(Picture({"bd", "lw"}).copy({1, -1, 4, 2})), QStringList({"d"}));
  }

  void flipRotateShift() {
    const GrayPicture start = Picture({"bdl", "www", ".ww"});
    GrayPicture picture = start;
    picture.flip(picture.bounds(), true);
    QCOMPARE(Rows(picture), QStringList({"ldb", "www", "ww."}));
    picture = start;
    picture.flip(picture.bounds(), false);
    QCOMPARE(Rows(picture), QStringList({".ww", "www", "bdl"}));
    picture = start;
    picture.flip({0, 0, 2, 1}, true);  // only the selection
    QCOMPARE(Rows(picture), QStringList({"dbl", "www", ".ww"}));

    // A quarter turn clockwise: the left column, top to bottom, becomes
    // the top row, right to left.
    picture = start;
    QVERIFY(picture.rotate(picture.bounds(), true));
    QCOMPARE(Rows(picture), QStringList({".wb", "wwd", "wwl"}));
    QVERIFY(picture.rotate(picture.bounds(), false));
    QCOMPARE(picture, start);
    GrayPicture wide = Picture({"bw", "ww", "ww"});
    QVERIFY(!wide.rotate(wide.bounds(), true));  // not square: unchanged
    QCOMPARE(Rows(wide), QStringList({"bw", "ww", "ww"}));

    // One pixel right and down; what leaves comes in on the other side.
    picture = start;
    picture.shift(picture.bounds(), 1, 0);
    QCOMPARE(Rows(picture), QStringList({"lbd", "www", "w.w"}));
    picture = start;
    picture.shift(picture.bounds(), 0, -1);
    QCOMPARE(Rows(picture), QStringList({"www", ".ww", "bdl"}));
  }

  void undoRedo() {
    PictureHistory history(Picture({"ww", "ww"}));
    QVERIFY(!history.canUndo() && !history.modified());
    history.change().plot(0, 0, kPixelBlack);
    history.change().plot(1, 1, kPixelDark);
    QCOMPARE(Rows(history.picture()), QStringList({"bw", "wd"}));
    QVERIFY(history.modified());
    history.undo();
    QCOMPARE(Rows(history.picture()), QStringList({"bw", "ww"}));
    QVERIFY(history.canRedo());
    history.redo();
    QCOMPARE(Rows(history.picture()), QStringList({"bw", "wd"}));
    history.undo();
    history.undo();
    QVERIFY(!history.canUndo() && !history.modified());
    // A new change drops what could be redone.
    history.change().plot(1, 0, kPixelLight);
    QVERIFY(!history.canRedo());
    // A change that changed nothing leaves nothing to undo.
    history.markSaved();
    history.change().fill(0, 0, kPixelWhite);
    history.dropUnchanged();
    history.undo();
    QCOMPARE(Rows(history.picture()), QStringList({"ww", "ww"}));
  }
};

ZUB_IDE_TEST(PictureToolsTest, "picture_tools")

}  // namespace zub::ide::test

#include "picture_tools_test.moc"
