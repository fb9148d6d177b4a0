// The picture statements and data in the listing: the code of DrawBitmap
// and PutTile, the data lines of tiles and bitmaps, the messages for
// pictures that are not in the project or whose names clash with the
// program's, and GrayOff at every end of a program that uses grayscale.
#include <gtest/gtest.h>

#include "assembler/assembler.h"
#include "library/builtins.h"
#include "tests/line_fixture.h"
#include "translator/compiler.h"
#include "translator/item_data.h"

namespace zub {
namespace {

using testing::Code;

ProjectItem Tile(const std::string& name, int size, const std::vector<std::string>& rows = {}) {
  ProjectItem item;
  item.name = name;
  item.kind = ItemKind::Tile;
  item.tile.name = name;
  item.tile.size = size;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      item.tile.At(r, c) =
          r < static_cast<int>(rows.size()) ? static_cast<std::int16_t>(rows[r][c] - '0') : 1;
  item.file = "game.zubproj";
  item.line = 7;
  return item;
}

void AddBitmap(ProjectItems& items, const std::string& name, int width, int height) {
  BitmapRecord bitmap;
  bitmap.width = width;
  bitmap.height = height;
  ProjectItem item;
  item.name = name;
  item.kind = ItemKind::Bitmap;
  item.bitmapIndex = static_cast<int>(items.bitmaps.size());
  item.file = "game.zubproj";
  item.line = 12;
  items.bitmaps.push_back(bitmap);
  items.items.push_back(item);
}

ProjectItems SampleItems() {
  ProjectItems items;
  items.items = {Tile("tiny", 8), Tile("hero", 16), Tile("boss", 32)};
  AddBitmap(items, "logo", 240, 128);
  AddBitmap(items, "small", 160, 100);
  // A tile named like a bitmap: DrawBitmap must not take it.
  items.items.push_back(Tile("sprite", 8));
  return items;
}

struct PictureFixture {
  PictureFixture() { DeclareBuiltins(state); }
  std::string Line(std::string_view text) { return TranslateLine(state, text); }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (const auto& m : log.messages)
      if (m.severity == Severity::Error) out.push_back(m.text);
    return out;
  }
  ProjectItems items = SampleItems();
  MemoryLog log;
  CompilerState state{log, {}, items};
};

TEST(DrawBitmap, FullScreenBitmapIsCopiedPlaneByPlane) {
  PictureFixture f;
  EXPECT_EQ(f.Line("DrawBitmap logo"),
            Code({"lea.l logo_dark(pc),a0", "move.l __D_plane(pc),a1", "move.l #3839,d1",
                  "_sysloop1:", "move.b (a0)+,d0", "move.b d0,(a1)+", "dbra d1,_sysloop1",
                  "lea.l logo_light(pc),a0", "move.l __L_plane(pc),a1", "move.l #3839,d1",
                  "_sysloop3:", "move.b (a0)+,d0", "move.b d0,(a1)+", "dbra d1,_sysloop3"}));
  EXPECT_TRUE(f.log.messages.empty()) << f.log.text();
}

TEST(DrawBitmap, TI89SizedBitmapGoesRowByRowIntoTheWidePlanes) {
  PictureFixture f;
  f.state.counters.loop = 4;
  EXPECT_EQ(f.Line("DrawBitmap small   "), Code({"lea.l small_dark(pc),a0",
                                                 "move.l __D_plane(pc),a1",
                                                 "move.l #99,d2",
                                                 "_sysloop5:",
                                                 "move.l #19,d1",
                                                 "_sysloop6:",
                                                 "move.b (a0)+,d0",
                                                 "move.b d0,(a1)+",
                                                 "dbra d1,_sysloop6",
                                                 "add.l #10,a1",
                                                 "dbra d2,_sysloop5",
                                                 "lea.l small_light(pc),a0",
                                                 "move.l __L_plane(pc),a1",
                                                 "move.l #99,d2",
                                                 "_sysloop7:",
                                                 "move.l #19,d1",
                                                 "_sysloop8:",
                                                 "move.b (a0)+,d0",
                                                 "move.b d0,(a1)+",
                                                 "dbra d1,_sysloop8",
                                                 "add.l #10,a1",
                                                 "dbra d2,_sysloop7"}));
}

TEST(PutTile, SmallTilesPassEverythingOnTheStack) {
  PictureFixture f;
  f.state.inProcedure = true;
  f.Line("Local y as Integer");
  // The coordinates' code addresses y past the 26 and then 28 bytes pushed.
  EXPECT_EQ(f.Line("PutTile y, y, hero"),
            Code({"move.l __D_plane(pc),-(a7)", "move.l __L_plane(pc),-(a7)", "pea.l hero_mask(pc)",
                  "pea.l hero_mask(pc)", "pea.l hero_dark(pc)", "pea.l hero_light(pc)", "move.w #16,-(a7)",
                  "move.w 26(a7),d1", "move.w d1,-(a7)", "move.w 28(a7),d1", "move.w d1,-(a7)",
                  "bsr GraySprite16_MASK", "add.l #30,a7"}));
  EXPECT_EQ(f.Line("PutTile 3,4,tiny"),
            Code({"move.l __D_plane(pc),-(a7)", "move.l __L_plane(pc),-(a7)", "pea.l tiny_mask(pc)",
                  "pea.l tiny_mask(pc)", "pea.l tiny_dark(pc)", "pea.l tiny_light(pc)", "move.w #8,-(a7)",
                  "move.w #4,d1", "move.w d1,-(a7)", "move.w #3,d1", "move.w d1,-(a7)",
                  "bsr GraySprite8_MASK", "add.l #30,a7"}));
  EXPECT_EQ(f.state.tables.locals.size(), 1u) << "the markers are gone";
  EXPECT_TRUE(f.log.messages.empty()) << f.log.text();
}

// The plane addresses go to a0 and a1 after the coordinates are computed:
// a coordinate's code (a function call, Rand) may change both.
TEST(PutTile, LargeTilesTakeCoordinatesAndPlanesInRegisters) {
  PictureFixture f;
  EXPECT_EQ(f.Line("PutTile 100, 20, boss"),
            Code({"pea.l boss_mask(pc)", "pea.l boss_mask(pc)", "pea.l boss_dark(pc)", "pea.l boss_light(pc)",
                  "move.w #20,d1", "move.w d1,-(a7)", "move.w #100,d1", "move.w d1,-(a7)", "move.w (a7)+,d0",
                  "move.w (a7)+,d1", "move.l __D_plane(pc),a1", "move.l __L_plane(pc),a0", "move.w #32,d2",
                  "bsr GraySprite32_MASK_R", "add.l #16,a7"}));
}

// Picture names, like every other name of a program, ignore case; the
// labels are the picture's own.
TEST(Pictures, NamesAreFoundIgnoringCase) {
  PictureFixture f;
  PictureFixture exact;
  EXPECT_EQ(f.Line("DrawBitmap LOGO"), exact.Line("DrawBitmap logo"));
  EXPECT_EQ(f.Line("PutTile 3, 4, Tiny"), exact.Line("PutTile 3, 4, tiny"));
  EXPECT_NE(exact.Line("PutTile 3, 4, tiny").find("tiny_mask"), std::string::npos);
  EXPECT_TRUE(f.log.messages.empty()) << f.log.text();
  EXPECT_EQ(f.Line("DrawBitmap SPRITE"), "") << "a tile is no bitmap, whatever its case";
}

TEST(Pictures, WrongStatementsAreReported) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"DrawBitmap title", "Error: No such as bitmap in the current project: title"},
      {"DrawBitmap sprite", "Error: No such as bitmap in the current project: sprite"},
      {"PutTile 1, 2, logo", "Error: No such as tile in the current project: logo"},
      {"PutTile 1, 2, villain", "Error: No such as tile in the current project: villain"},
      {"DrawBitmap", "Wrong number of arguments"},
      {"DrawBitmap logo, small", "Wrong number of arguments"},
      {"PutTile hero", "Wrong number of arguments"},
      {"PutTile 1, hero", "Wrong number of arguments"},
      {"PutTile 1, 2, 3, hero", "Wrong number of arguments"},
  };
  for (const Case& c : cases) {
    PictureFixture f;
    EXPECT_EQ(f.Line(c.line), "") << c.line;
    EXPECT_EQ(f.Errors(), std::vector<std::string>{c.error}) << c.line;
    EXPECT_TRUE(f.state.error);
  }
  // A coordinate that does not translate: its own message, no code, no
  // marker left behind.
  PictureFixture f;
  EXPECT_EQ(f.Line("PutTile 1, \"two\", hero"), "");
  EXPECT_TRUE(f.state.error);
  EXPECT_TRUE(f.state.tables.locals.empty());
}

TEST(ItemData, TileRowsPerPlaneInTheirSize) {
  ProjectItems items;
  items.items.push_back(
      Tile("t", 8,
           {"01234000", "40000000", "00000000", "11111111", "22222222", "33333333", "44444444", "12340123"}));
  const std::string rest = ",\r\n\t\t\t";
  EXPECT_EQ(ItemDataLines(items),
            "\r\n"
            "t_light\tdc.b\t%00101000" +
                rest + "dc.b\t%10000000" + rest + "dc.b\t%00000000" + rest + "dc.b\t%00000000" + rest +
                "dc.b\t%11111111" + rest + "dc.b\t%00000000" + rest + "dc.b\t%11111111" + rest +
                "dc.b\t%01010010\r\n" + "t_dark\tdc.b\t%00011000" + rest + "dc.b\t%10000000" + rest +
                "dc.b\t%00000000" + rest + "dc.b\t%00000000" + rest + "dc.b\t%00000000" + rest +
                "dc.b\t%11111111" + rest + "dc.b\t%11111111" + rest + "dc.b\t%00110001\r\n" +
                "t_mask\tdc.b\t%10000111" + rest + "dc.b\t%01111111" + rest + "dc.b\t%11111111" + rest +
                "dc.b\t%00000000" + rest + "dc.b\t%00000000" + rest + "dc.b\t%00000000" + rest +
                "dc.b\t%00000000" + rest + "dc.b\t%00001000\r\n");

  ProjectItems big;
  big.items.push_back(Tile("b", 32));
  const std::string data = ItemDataLines(big);
  const std::string whiteRow = "dc.l\t%" + std::string(32, '0');
  const std::string maskRow = whiteRow;
  std::size_t rows = 0;
  for (std::size_t at = data.find("dc.l\t%"); at != std::string::npos; at = data.find("dc.l\t%", at + 1))
    ++rows;
  EXPECT_EQ(rows, 96u);
  EXPECT_TRUE(data.starts_with("\r\nb_light\t" + whiteRow + rest)) << data.substr(0, 80);
  EXPECT_NE(data.find(rest + whiteRow + "\r\nb_dark\t"), std::string::npos);
  EXPECT_TRUE(data.ends_with(rest + maskRow + "\r\n"));
}

// A small bitmap shows the format: every row's 16-pixel words in one
// "dc.w" line per plane.
TEST(ItemData, BitmapWordsOfAPlaneOnOneLine) {
  ProjectItems items;
  BitmapRecord bitmap;
  bitmap.width = 32;
  bitmap.height = 2;
  const std::string rows[] = {"22223333444411112222222222222222", "41111111111111111111111111111114"};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 32; ++c) bitmap.At(r, c) = static_cast<std::int16_t>(rows[r][c] - '0');
  items.bitmaps.push_back(bitmap);
  ProjectItem item;
  item.name = "pic";
  item.kind = ItemKind::Bitmap;
  items.items.push_back(item);
  EXPECT_EQ(ItemDataLines(items),
            "\r\npic_light\tdc.w\t$F0F0,$FFFF,$8000,$0001\r\n"
            "pic_dark\tdc.w\t$0FF0,$0000,$8000,$0001\r\n");
}

// Whole programs: the data after the code, names that would clash, and
// grayscale turned off wherever the program ends.
struct Program {
  Program(const std::string& source, const ProjectItems& items) {
    ProjectSettings settings;
    settings.ti89 = settings.ti92p = false;
    TextModules modules({{"game.zub", source}});
    Compiler compiler(log);
    written = compiler.Compile(modules, settings, items);
    listing = compiler.asmListing();
  }
  MemoryLog log;
  bool written = false;
  std::string listing;
};

TEST(PictureProgram, ItemDataComesBeforeTheFormats) {
  Program p("Procedure MAIN:\r\n  DrawBitmap logo\r\n", SampleItems());
  ASSERT_TRUE(p.written) << p.log.text();
  const auto end = p.listing.find(";END of program");
  const auto tiny = p.listing.find("\r\ntiny_light\tdc.b\t%");
  const auto logo = p.listing.find("\r\nlogo_light\tdc.w\t$0000,");
  const auto formats = p.listing.find("_sysiformat");
  EXPECT_LT(end, tiny);
  EXPECT_LT(tiny, logo);
  EXPECT_LT(logo, formats);
}

// The sprite routines read the words and long words of 16- and 32-pixel
// tiles: the data before the items (Publics, texts) keeps them at even
// addresses.
TEST(PictureProgram, ItemDataIsWordAligned) {
  Program p(
      "Public a as Integer\r\nPublic s as String\r\nPublic l as Long\r\nProcedure MAIN:\r\n"
      "  Locate 1, 1, \"odd\", 1\r\n  s = \"x\"\r\n  PutTile 0, 0, hero\r\n",
      SampleItems());
  ASSERT_TRUE(p.written) << p.log.text();
  MemoryLog log;
  const AssemblyResult result = Assemble(p.listing, log);
  ASSERT_TRUE(result.ok()) << log.text();
  int checked = 0;
  for (const auto& label : result.labels)
    if (label.name.ends_with("_light") || label.name.ends_with("_dark") || label.name.ends_with("_mask")) {
      EXPECT_EQ(label.address % 2, 0) << label.name;
      ++checked;
    }
  EXPECT_EQ(checked, 16);
}

TEST(PictureProgram, ItemNamesMayNotClashWithTheProgram) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"Public Hero as Integer\r\nProcedure MAIN:\r\n",
       "the tile name \"hero\" clashes with the Public variable Hero: give the tile another name"},
      {"Public logo_dark as Integer\r\nProcedure MAIN:\r\n",
       "the bitmap name \"logo\" clashes with the Public variable logo_dark (its data label logo_dark): give "
       "the bitmap another name"},
      {"Procedure boss_mask\r\nProcedure MAIN:\r\n",
       "the tile name \"boss\" clashes with the procedure boss_mask (its data label boss_mask): give the "
       "tile "
       "another name"},
      {"Function Tiny() as Integer\r\nReturn 1\r\nProcedure MAIN:\r\n",
       "the tile name \"tiny\" clashes with the function Tiny: give the tile another name"},
      {"Procedure MAIN:\r\n  Clear\r\n", nullptr},
  };
  for (const Case& c : cases) {
    Program p(c.source, SampleItems());
    if (!c.error) {
      EXPECT_TRUE(p.written) << p.log.text();
      continue;
    }
    EXPECT_FALSE(p.written);
    ASSERT_TRUE(p.log.contains(c.error)) << p.log.text();
    for (const auto& m : p.log.messages)
      if (m.text == c.error) {
        EXPECT_EQ(m.module, "game.zubproj");
        EXPECT_GT(m.line, 0);
      }
  }
  // A clash with a built-in routine is one too.
  ProjectItems items;
  items.items.push_back(Tile("Clear", 8));
  Program p("Procedure MAIN:\r\n", items);
  EXPECT_TRUE(
      p.log.contains("the tile name \"Clear\" clashes with the procedure Clear: give the tile another name"))
      << p.log.text();
}

// The line before each RestoreScreen (each end of the program), each
// followed by "|".
std::string EndsOfProgram(const std::string& listing) {
  static const std::string kRestore = "\r\n\tpea.l 3840\r\n\tmove.l d4";
  std::string ends;
  for (std::size_t at = listing.find(kRestore); at != std::string::npos;
       at = listing.find(kRestore, at + 1)) {
    const std::size_t start = listing.rfind("\r\n", at - 1) + 2;
    ends += listing.substr(start, at - start) + "|";
  }
  return ends;
}

TEST(PictureProgram, GrayscaleIsTurnedOffWhereverTheProgramEnds) {
  struct Case {
    const char* source;
    int ends;
  };
  const Case cases[] = {
      {"Procedure MAIN:\r\n  GrayOn\r\n", 1},
      {"Procedure MAIN:\r\n  If KEY89_ESC Then\r\n    Return\r\n  EndIf\r\n  grayon\r\n", 2},
      {"Procedure Stop\r\n  Quit\r\nProcedure MAIN:\r\n  PutTile 0, 0, hero\r\n  Stop\r\n", 2},
      {"Procedure MAIN:\r\n  Helper\r\nProcedure Helper\r\n  DrawBitmap logo\r\n", 1},
      {"Procedure MAIN:\r\n  ClearAll\r\n", 1},
  };
  for (const Case& c : cases) {
    Program p(c.source, SampleItems());
    ASSERT_TRUE(p.written) << c.source << p.log.text();
    std::string expected;
    for (int i = 0; i < c.ends; ++i) expected += "\tbsr\tGrayOff|";
    EXPECT_EQ(EndsOfProgram(p.listing), expected) << c.source;
  }
  // Without grayscale, the end is as it always was; a word in a text does
  // not count.
  Program plain("Procedure MAIN:\r\n  Locate 1, 1, \"GrayOn\", 1\r\n", SampleItems());
  ASSERT_TRUE(plain.written);
  EXPECT_EQ(plain.listing.find("GrayOff"), std::string::npos);
  EXPECT_EQ(EndsOfProgram(plain.listing).find("GrayOff"), std::string::npos);
  EXPECT_NE(EndsOfProgram(plain.listing), "");
}

}  // namespace
}  // namespace zub
