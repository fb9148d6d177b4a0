// The assembler's passes, labels, data directives, image layout and limits.
#include "assembler/assembler.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "assembler/runtime_routines.h"

namespace zub {
namespace {

// Listings are written with "\n"; the assembler reads CR LF lines.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

std::string Hex(const std::vector<std::uint8_t>& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (auto b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string NoSpaces(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ') out += c;
  return out;
}

std::string RandHex() {
  auto routine = RandRoutine();
  return Hex(std::vector<std::uint8_t>(routine.begin(), routine.end()));
}

struct ListingCase {
  const char* name;
  const char* listing;
  std::string image;  // hex, blanks ignored
  std::vector<std::pair<std::string, int>> labels;
  bool lfOnly = false;  // keep the "\n" line ends instead of CR LF
};

TEST(Assembler, ListingsGiveImagesAndLabels) {
  const ListingCase cases[] = {
      {"minimal program: code, NOP padding, end of relocations, tag",
       "\n\n;Made with ZUB\n\n\tinclude \"os.h\"\n\txdef _main\n\txdef _nostub\n\txdef _ti89\n\n\n"
       ";beginning of program\n\n_main:\n\trts\n\n\n;END of program\nEND",
       "4E75 4E71 0000 F3",
       {{"_main", 0}}},
      {"a label with a trailing blank, a bare name and a label sharing a line with code define nothing",
       "_main:\n\trts\nafter: \nalone\nloop:\tmove.w\td1,d2\n\tbra\t_main\n",
       "4E75 6000FFFC 4E71 0000 F3",
       {{"_main", 0}}},
      {"a string gets one zero byte, whatever follows its closing quote",
       "_main:\n\trts\n_sysiformat\tdc.b \"%i\",0\n",
       "4E75 256900 00 4E71 0000 F3",
       {{"_main", 0}, {"_sysiformat", 2}}},
      {"binary values: the first value of the line; a continuation line defines no label",
       "_main:\n\trts\ntile\tdc.w\t%0001111000011110,\n\t\t\tdc.w\t%1000000000000001\nnext\tdc.b\t\"\"\n",
       "4E75 1E1E 8001 00 00 0000 F3",
       {{"_main", 0}, {"tile", 2}, {"next", 6}}},
      {"a hex list advances by the bytes it adds",
       "_main:\n\trts\nlist\tdc.b\t$12,$34\nwords\tdc.w\t$ABCD,$EF\nnext\tdc.b\t\"\"\n",
       "4E75 1234 ABCDEF 00 0000 F3",
       {{"_main", 0}, {"list", 2}, {"words", 4}, {"next", 7}}},
      {"a decimal value adds and defines nothing",
       "_main:\n\trts\nhundred\tdc.w\t100\nnext\tdc.b\t\"\"\n",
       "4E75 00 00 0000 F3",
       {{"_main", 0}, {"next", 2}}},
      {"space: a count of 0 defines its label, 3 adds three zero bytes",
       "_main:\n\trts\nnone\tds\t0\nthree\tds\t3\nnext\tdc.b\t\"\"\n",
       "4E75 000000 00 4E71 0000 F3",
       {{"_main", 0}, {"none", 2}, {"three", 2}, {"next", 5}}},
      {"a name defined twice resolves to its first definition",
       "_main:\n\tbra\tdup\ndup:\n\trts\ndup:\n\tnop\n",
       "6000 0002 4E75 4E71 0000 F3",
       {{"_main", 0}, {"dup", 4}, {"dup", 6}}},
      {"absolute label addresses: relocation table from the last entry created to the first",
       "_main:\n\tmove.w\td1,first\n\tmove.l\tsecond,d2\n\trts\nfirst\tdc.w\t$0000\nsecond\tdc.l\t$"
       "00000000\n",
       "33C1 0000000E 2439 00000010 4E75 0000 00000000 0000 0010 0008 000E 0002 F3",
       {{"_main", 0}, {"first", 14}, {"second", 16}}},
      {"with 10 bytes of code and data, rand starts at 12 after the padding",
       "_main:\n\tbsr\trand\n\trts\ns\tdc.b\t\"abc\"\n",
       "6100000A 4E75 61626300 4E71" + RandHex() + "0000 F3",
       {{"_main", 0}, {"s", 6}, {"rand", 12}}},
      {"lines may end with LF alone",
       "_main:\n\tbra\tend\nend:\n\trts\n",
       "6000 0002 4E75 4E71 0000 F3",
       {{"_main", 0}, {"end", 4}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryLog log;
    AssemblyResult result = Assemble(c.lfOnly ? std::string(c.listing) : Crlf(c.listing), log);
    EXPECT_EQ(result.errorCount, 0);
    EXPECT_TRUE(log.messages.empty()) << log.text();
    EXPECT_EQ(Hex(result.image), NoSpaces(c.image));
    std::vector<std::pair<std::string, int>> labels;
    for (const auto& label : result.labels) labels.emplace_back(label.name, label.address);
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(result.randUsed, std::string(c.listing).find("bsr\trand") != std::string::npos);
    EXPECT_FALSE(result.grayUsed);
  }
}

struct ErrorCase {
  const char* name;
  std::string listing;
  std::vector<std::string> errors;  // each must start one error line, in order
  std::size_t labelCount;
};

std::string ManyLabels(int count) {
  std::string out = "_main:\n";
  for (int i = 1; i < count; ++i) out += "l" + std::to_string(i) + ":\n";
  return Crlf(out + "\trts\n");
}

std::string ManyRelocations(int count) {
  std::string out = "_main:\n";
  for (int i = 0; i < count; ++i) out += "\tmove.w\td1,v\n";
  return Crlf(out + "\trts\nv\tdc.w\t$0000\n");
}

std::string Space(int bytes) {
  return Crlf("_main:\n\trts\nbig\tds\t" + std::to_string(bytes) + "\n");
}

TEST(Assembler, ErrorsAreCountedAndReportedOnce) {
  const ErrorCase cases[] = {
      {"an unknown mnemonic, found by both passes, is reported once",
       Crlf("_main:\n\tfoo\n\trts\n"),
       {"instruction Inconnu:foo"},
       1},
      {"a sprite routine is only there when a bsr names it",
       Crlf("_main:\n\tlea.l\tGraySprite8_MASK(pc),a0\n\trts\n"),
       {"Symbol bulunamadi:lea.l\tGraySprite8_MASK(pc),a0"},
       1},
      {"a ROM call outside the table",
       Crlf("_main:\n\tROM_CALL\tFoo\n"),
       {"Unknown ROM call: ROM_CALL\tFoo"},
       1},
      {"code after data would be placed before it",
       Crlf("_main:\n\trts\nv\tdc.w\t$0000\n\tnop\n"),
       {"Instruction after the data section: nop"},
       2},
      {"an invalid space count", Crlf("_main:\n\trts\nv\tds\tx\n"), {"Invalid space count: v\tds\tx"}, 2},
      // Labels take no room in the program: as many as the listing has.
      {"20000 labels fit", ManyLabels(20000), {}, 20000},
      // Relocations patch fields of the image: as many as it holds.
      {"5000 relocations fit (30 KB of code)", ManyRelocations(5000), {}, 2},
      {"6000 relocations are 36 KB: that limit alone is reported",
       ManyRelocations(6000),
       {"Program too large: 36004 bytes"},
       2},
      {"an image of 32764 bytes before the relocation table fits", Space(32762), {}, 2},
      {"an image of 32768 bytes does not (2 of them padding)",
       Space(32764),
       {"Program too large: 32768 bytes"},
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryLog log;
    AssemblyResult result = Assemble(c.listing, log);
    std::vector<std::string> errors;
    for (const auto& m : log.messages)
      if (m.severity == Severity::Error) errors.push_back(m.text);
    ASSERT_EQ(errors.size(), c.errors.size()) << log.text();
    for (std::size_t i = 0; i < errors.size(); ++i)
      EXPECT_TRUE(errors[i].starts_with(c.errors[i])) << errors[i];
    EXPECT_EQ(result.errorCount, static_cast<int>(c.errors.size()));
    EXPECT_EQ(result.ok(), c.errors.empty());
    EXPECT_EQ(result.labels.size(), c.labelCount);
  }
}

// A program past the address range: one message, at the source line whose
// code passes it; the branches and symbols past it, which no longer reach,
// add nothing; no image.
TEST(Assembler, ProgramTooLargeIsReportedOnceWhereItIsPassed) {
  std::string listing = "_main:\r\n";
  ListingPlaces places;
  places.modules = {"big.zub"};
  for (int i = 0; i < 6000; ++i) {
    places.runs.push_back({listing.size(), 0, i + 2});
    listing += "\tmove.w\td1,v\r\n\tbra\t_main\r\n";  // 10 bytes a line
  }
  places.runs.push_back({listing.size(), -1, 0});
  listing += "\tbsr\tnowhere\r\n\trts\r\nv\tdc.w\t$0000\r\n";
  MemoryLog log;
  const AssemblyResult result = Assemble(listing, places, log);
  ASSERT_EQ(log.messages.size(), 1u) << log.text();
  // 3276 lines of 10 bytes end at 32762; the 3277th passes 32767.
  EXPECT_EQ(FormatMessage(log.messages[0]),
            "big.zub:3278: Program too large: 60008 bytes before the relocation table, the limit is 32767");
  EXPECT_EQ(result.errorCount, 1);
  EXPECT_TRUE(result.image.empty());
}

TEST(Assembler, GrayscaleUseIsFlagged) {
  MemoryLog log;
  AssemblyResult result = Assemble(Crlf("_main:\n\tmove.l\t__L_plane(pc),-(a7)\n\trts\n"), log);
  EXPECT_TRUE(result.grayUsed);
  EXPECT_FALSE(result.randUsed);
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
  return Hex(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// A 16-bit value as four hex digits.
std::string Word(int value) {
  return Hex({static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

// The Long routines follow rand, each once however often it is called, and
// only when a bsr names it.
TEST(Assembler, LongRoutinesAreAppendedWhenCalled) {
  MemoryLog log;
  AssemblyResult both = Assemble(
      Crlf("_main:\n\tbsr\t_sysLongDiv\n\tbsr\trand\n\tbsr\t_sysLongMul\n\tbsr\t_sysLongDiv\n\trts\n"), log);
  EXPECT_TRUE(both.ok()) << log.text();
  EXPECT_TRUE(both.longMulUsed);
  EXPECT_TRUE(both.longDivUsed);
  // 18 bytes of code and a nop to 20; rand (56 bytes) at 20, the product
  // routine at 76, the quotient routine after it. Displacements count from
  // each bsr's address + 2.
  const int mul = 20 + kRandRoutineSize;
  const int div = mul + kLongMulRoutineSize;
  EXPECT_EQ(Hex(both.image), "6100" + Word(div - 2) + "6100000E" + "6100" + Word(mul - 10) + "6100" +
                                 Word(div - 14) + "4E754E71" + RandHex() + HexOf(LongMulRoutine()) +
                                 HexOf(LongDivRoutine()) + "0000F3");
  std::vector<std::pair<std::string, int>> labels;
  for (const auto& label : both.labels) labels.emplace_back(label.name, label.address);
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, int>>{
                        {"_main", 0}, {"rand", 20}, {"_sysLongMul", mul}, {"_sysLongDiv", div}}));

  AssemblyResult divisionOnly = Assemble(Crlf("_main:\n\tbsr\t_sysLongDiv\n\trts\n"), log);
  EXPECT_FALSE(divisionOnly.longMulUsed);
  EXPECT_EQ(Hex(divisionOnly.image), NoSpaces("6100 0006 4E75 4E71" + HexOf(LongDivRoutine()) + "0000 F3"));

  AssemblyResult none = Assemble(Crlf("_main:\n\tmove.l\t_sysLongMul,d0\n\trts\n"), log);
  EXPECT_FALSE(none.longMulUsed) << "only a call brings the routine in";
  EXPECT_FALSE(none.ok());
}

// The grayscale routine comes after rand and before the Long routines, its
// four labels at their fixed offsets; the sprite routines come last, in
// the order 8, 16, 32, each only when a bsr names it.
TEST(Assembler, GrayscaleAndSpriteRoutinesAreAppendedWhenUsed) {
  MemoryLog log;
  AssemblyResult result = Assemble(Crlf("_main:\n\tbsr\tGraySprite32_MASK_R\n\tbsr\t_sysLongMul\n"
                                        "\tmove.l\t__D_plane(pc),a1\n\tbsr\tGraySprite8_MASK\n\trts\n"),
                                   log);
  ASSERT_TRUE(result.ok()) << log.text();
  EXPECT_TRUE(result.grayUsed);
  EXPECT_EQ(result.spritesUsed, (std::array<bool, 3>{true, false, true}));
  // 18 bytes of code, a nop to 20.
  const int gray = 20;
  const int mul = gray + kGrayRoutineSize;
  const int sprite8 = mul + kLongMulRoutineSize;
  const int sprite32 = sprite8 + kSpriteRoutines[0].size;
  std::vector<std::pair<std::string, int>> labels;
  for (const auto& label : result.labels) labels.emplace_back(label.name, label.address);
  EXPECT_EQ(labels, (std::vector<std::pair<std::string, int>>{{"_main", 0},
                                                              {"GrayOn", gray},
                                                              {"__L_plane", gray + 310},
                                                              {"__D_plane", gray + 314},
                                                              {"GrayOff", gray + 804},
                                                              {"_sysLongMul", mul},
                                                              {"GraySprite8_MASK", sprite8},
                                                              {"GraySprite32_MASK_R", sprite32}}));
  EXPECT_EQ(Hex(result.image), "6100" + Word(sprite32 - 2) + "6100" + Word(mul - 6) + "227A" +
                                   Word(gray + 314 - 10) + "6100" + Word(sprite8 - 14) + "4E754E71" +
                                   HexOf(GrayscaleRoutine()) + HexOf(LongMulRoutine()) +
                                   HexOf(GraySprite8Routine()) + HexOf(GraySprite32Routine()) + "0000F3");
}

TEST(Assembler, RelocationTableKeepsEveryEntry) {
  MemoryLog log;
  AssemblyResult result = Assemble(ManyRelocations(2500), log);
  EXPECT_TRUE(result.ok()) << log.text();
  // 2500 instructions of 6 bytes, rts, one data word: 15004 bytes; then
  // 00 00, 2500 entries and F3.
  ASSERT_EQ(result.image.size(), 15004u + 2 + 4 * 2500 + 1);
  // The last entry comes first: the 2500th move's field, at 2499*6+2.
  EXPECT_EQ(result.image[15006 + 2], (2499 * 6 + 2) >> 8);
  EXPECT_EQ(result.image[15006 + 3], (2499 * 6 + 2) & 0xFF);
  // The first entry comes last: the first move's field, at 2.
  EXPECT_EQ(result.image[result.image.size() - 3], 0);
  EXPECT_EQ(result.image[result.image.size() - 2], 2);
}

TEST(Assembler, ProgramsOver24KilobytesBuildWithAWarning) {
  struct SizeCase {
    int space;
    bool warned;
  };
  // Image: 2 bytes of code, the space, padding to 4, then 00 00 F3.
  const SizeCase cases[] = {{24566, false}, {24570, false}, {24574, true}, {30000, true}};
  for (const auto& c : cases) {
    MemoryLog log;
    AssemblyResult result = Assemble(Space(c.space), log);
    EXPECT_EQ(result.errorCount, 0) << log.text();
    bool warned = false;
    for (const auto& m : log.messages)
      warned |= m.severity == Severity::Warning && m.text.find("over 24 KB") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << c.space << " " << result.image.size() << "\n" << log.text();
    EXPECT_EQ(warned, result.image.size() > 24576u) << c.space;
  }
}

}  // namespace
}  // namespace zub
