// Source lines for machine addresses: the marks that carry source lines
// through the translators' code text, the table the assembler makes of
// them, and its map file format.
#include "assembler/source_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "assembler/assembler.h"
#include "translator/compiler.h"
#include "translator/compiler_state.h"
#include "translator/module_scanner.h"
#include "translator/source_marks.h"

namespace zub {
namespace {

namespace fs = std::filesystem;
using Entry = SourceMap::Entry;

std::vector<std::uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

SourceMap SampleMap() {
  SourceMap map;
  map.modules = {"main.zub", "dir with blanks/second module.zub",
                 "back\\slash\tand\x01"
                 "controls.zub"};
  map.entries = {{0x0000, 0, 1},     {0x0034, 0, 12}, {0x0040, 1, 3},
                 {0x0100, 2, 40000}, {0x0102, 0, 12}, {0x0FFE, -1, 0}};
  map.imageSize = 0x1234;
  map.imageCrc = 0x89ABCDEF;
  return map;
}

TEST(SourceMapFile, RoundTrips) {
  const SourceMap map = SampleMap();
  const std::string text = WriteSourceMap(map);
  EXPECT_EQ(text,
            "ZUB source map 1\n"
            "image 4660 89ABCDEF\n"
            "module 1 main.zub\n"
            "module 2 dir with blanks/second module.zub\n"
            "module 3 back\\\\slash\\x09and\\x01controls.zub\n"
            "0000 1 1\n0034 1 12\n0040 2 3\n0100 3 40000\n0102 1 12\n0FFE -\n");
  SourceMap read;
  std::string error;
  ASSERT_TRUE(ReadSourceMap(text, read, error)) << error;
  EXPECT_EQ(read, map);

  // CR LF line ends and lower-case hex digits read the same.
  std::string crlf;
  for (const char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_TRUE(ReadSourceMap(crlf, read, error)) << error;
  EXPECT_EQ(read, map);

  // A map without code: a header and an image line.
  SourceMap empty;
  empty.imageSize = 3;
  ASSERT_TRUE(ReadSourceMap(WriteSourceMap(empty), read, error)) << error;
  EXPECT_EQ(read, empty);
}

TEST(SourceMapFile, RefusesWhatIsNoMap) {
  const std::string head = "ZUB source map 1\nimage 100 00000000\nmodule 1 a.zub\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "line 0: the map ends before its image line"},
      {"ZUB source map 3\n", "line 1: not a ZUB source map"},
      {"ZUB source map 1", "line 1: the last line has no line end"},
      {"ZUB source map 1\nimage 100\n", "line 2: expected \"image SIZE CRC\""},
      {"ZUB source map 1\nimage -1 00000000\n", "line 2: expected \"image SIZE CRC\""},
      {"ZUB source map 1\nimage 100 0000000G\n", "line 2: expected \"image SIZE CRC\""},
      {"ZUB source map 1\nimage 100 00000000\nmodule 2 a.zub\n",
       "line 3: module 2 where module 1 was expected"},
      {"ZUB source map 1\nimage 100 00000000\nmodule 1 a\\q.zub\n",
       "line 3: expected \"module NUMBER NAME\""},
      {"ZUB source map 1\nimage 100 00000000\nmodule 1 a\tb.zub\n",
       "line 3: expected \"module NUMBER NAME\""},
      {head + "0000 2 1\n0010 -\n", "line 4: module 2 is not declared"},
      {head + "0000 1 0\n0010 -\n", "line 4: line numbers start at 1"},
      {head + "0000 1\n", "line 4: expected \"OFFSET MODULE LINE\" or \"OFFSET -\""},
      {head + "00 1 1\n", "line 4: expected \"OFFSET MODULE LINE\" or \"OFFSET -\""},
      {head + "0000 1 1 extra\n", "line 4: expected \"OFFSET MODULE LINE\" or \"OFFSET -\""},
      {head + "\n", "line 4: expected \"OFFSET MODULE LINE\" or \"OFFSET -\""},
      {head + "0010 1 1\n0010 1 2\n0020 -\n", "line 5: offset 0010 does not follow the entry before it"},
      {head + "0010 1 1\n0008 -\n", "line 5: offset 0008 does not follow the entry before it"},
      {head + "0064 1 1\n0070 -\n", "line 4: offset 0064 lies outside the image"},
      {head + "0000 1 1\n", "line 4: the map ends without its last entry \"OFFSET -\""},
      {head + "0000 1 1\n0010 -\n0020 1 2\n", "line 6: an entry after the end of the code"},
      {head + "0000 1 1\nmodule 2 b.zub\n0010 -\n", "line 5: a module after the first entry"},
  };
  for (const Case& c : cases) {
    SourceMap map;
    map.imageSize = 7;
    std::string error;
    EXPECT_FALSE(ReadSourceMap(c.text, map, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
    EXPECT_EQ(map, SourceMap{}) << "a refused map is left empty";
  }
}

TEST(SourceMap, FindsTheLineOfEveryByteOfTheCode) {
  const SourceMap map = SampleMap();
  struct Case {
    std::uint32_t offset;
    long line;  // 0: none
  } cases[] = {{0x0000, 1},     {0x0033, 1},  {0x0034, 12}, {0x003F, 12}, {0x0040, 3},
               {0x0101, 40000}, {0x0FFD, 12}, {0x0FFE, 0},  {0x1233, 0},  {0xFFFFFFFF, 0}};
  for (const Case& c : cases) {
    const Entry* entry = map.find(c.offset);
    EXPECT_EQ(entry ? entry->line : 0, c.line) << c.offset;
  }
  EXPECT_EQ(map.place(*map.find(0x40)), "dir with blanks/second module.zub:3");
  EXPECT_EQ(SourceMap{}.find(0), nullptr);
}

// The check value of CRC-32 (the CRC of zip and PNG) is that of "123456789".
TEST(SourceMap, BelongsToTheImageOfItsSizeAndCrc) {
  EXPECT_EQ(Crc32(Bytes("123456789")), 0xCBF43926u);
  EXPECT_EQ(Crc32(Bytes("")), 0u);
  SourceMap map;
  map.imageSize = 9;
  map.imageCrc = 0xCBF43926u;
  EXPECT_TRUE(map.matches(Bytes("123456789")));
  EXPECT_FALSE(map.matches(Bytes("123456780")));
  EXPECT_FALSE(map.matches(Bytes("1234567890")));
}

TEST(SourceMarks, AreTakenOutOfTheListingAndKeptBesideIt) {
  MemoryLog log;
  CompilerState state(log, {});
  const SourceLine a{"x = 1", "a.zub", 4}, b{"y = 2", "b.zub", 9};
  EXPECT_EQ(SourceMark(state, a), "") << "no marks unless the compile driver asks for them";

  state.markSourceLines = true;
  std::string listing = "head\r\n" + SourceMark(state, a) + "\tnop\r\n" + SourceMark(state, b) +
                        "label:\r\n\tnop\r\n" + SourceMark(state, a) +
                        "\tdc.b \"\x01"
                        "0 7\"\r\n";
  const ListingPlaces places = TakeSourceMarks(listing, state.markModules);
  EXPECT_EQ(listing,
            "head\r\n\tnop\r\nlabel:\r\n\tnop\r\n\tdc.b \"\x01"
            "0 7\"\r\n");
  EXPECT_EQ(places.modules, (std::vector<std::string>{"a.zub", "b.zub"}));
  ASSERT_EQ(places.runs.size(), 3u);
  // Each run starts where its mark was.
  const std::size_t from[] = {listing.find("\tnop"), listing.find("label:"), listing.find("\tdc.b")};
  const long lines[] = {4, 9, 4};
  const int modules[] = {0, 1, 0};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(places.runs[i].from, from[i]) << i;
    EXPECT_EQ(places.runs[i].line, lines[i]) << i;
    EXPECT_EQ(places.runs[i].module, modules[i]) << i;
  }
}

// Instruction sizes: rts and nop 2 bytes, move.w #n,d1 4 bytes.
TEST(SourceMap, TheAssemblerGivesEachInstructionTheLineOfItsRun) {
  const std::string listing =
      "_main:\r\n"                 // 0
      "\tmove.w\t#1,d1\r\n"        // 8: line 10, offset 0
      "\tnop\r\n"                  // 23: line 10, offset 4
      "loop:\r\n"                  // 29: line 11 starts here, no code
      "\r\n"                       // 36: line 12 starts here, no code
      "\tmove.w\t#2,d1\r\n"        // 38: line 12, offset 6
      "\tnop\r\n"                  // 53: line 12 again (module 1), offset 10
      "\trts\r\n"                  // 59: no line, offset 12
      "data\tdc.b\t\"ab\",0\r\n";  // 65: the data, offset 14
  ListingPlaces places;
  places.modules = {"m.zub", "n.zub"};
  places.runs = {{8, 0, 10}, {29, 0, 11}, {36, 0, 12}, {53, 1, 12}, {59, -1, 0}};
  MemoryLog log;
  const AssemblyResult result = Assemble(listing, places, log);
  ASSERT_TRUE(result.ok()) << log.text();
  const SourceMap& map = result.sourceMap;
  EXPECT_EQ(map.modules, places.modules);
  EXPECT_EQ(map.entries, (std::vector<Entry>{{0, 0, 10}, {6, 0, 12}, {10, 1, 12}, {12, -1, 0}}));
  EXPECT_EQ(map.imageSize, result.image.size());
  EXPECT_TRUE(map.matches(result.image));
  // Without places the map is empty, the image the same.
  const AssemblyResult plain = Assemble(listing, log);
  EXPECT_TRUE(plain.sourceMap.entries.empty());
  EXPECT_EQ(plain.image, result.image);
}

// A program's map: its lines with code, in order, in their modules; lines of
// comments and blanks never; the end of the code where the data begins.
TEST(SourceMap, TheCompilerMapsEveryStatementLine) {
  TextModules modules(std::vector<TextModules::Module>{{"main.zub",
                                                        "' a program in two modules\r\n"        // 1
                                                        "Procedure MAIN:\r\n"                   // 2
                                                        "  Clear\r\n"                           // 3
                                                        "\r\n"                                  // 4
                                                        "  Show 2   ' in the other module\r\n"  // 5
                                                        "  WaitKey\r\n"},                       // 6
                                                       {"show.zub",
                                                        "Procedure Show(n as Integer)\r\n"     // 1
                                                        "  ' nothing here\r\n"                 // 2
                                                        "  Locate 1, n, \"shown\", 1\r\n"}});  // 3
  MemoryLog log;
  Compiler compiler(log);
  ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;
  ASSERT_TRUE(compiler.Compile(modules, settings)) << log.text();
  const SourceMap& map = compiler.sourceMap();
  ASSERT_EQ(map.modules, (std::vector<std::string>{"main.zub", "show.zub"}));
  std::vector<std::string> places;
  for (const Entry& e : map.entries) places.push_back(e.module < 0 ? "end" : map.place(e));
  // Show's header needs no instruction of its own (the caller pushed the
  // argument); the end of each routine, where it returns, is its header.
  EXPECT_EQ(places, (std::vector<std::string>{"main.zub:2", "main.zub:3", "main.zub:5", "main.zub:6",
                                              "main.zub:2", "show.zub:3", "show.zub:1", "end"}));
  EXPECT_EQ(map.entries.front().offset, 0u);

  // The data begins with the number formats, "%i" first.
  MemoryLog assemblyLog;
  const std::vector<std::uint8_t> image = Assemble(compiler.asmListing(), assemblyLog).image;
  EXPECT_TRUE(map.matches(image));
  const std::uint32_t end = map.entries.back().offset;
  ASSERT_LT(end + 3, image.size());
  EXPECT_EQ(std::string(image.begin() + end, image.begin() + end + 3), std::string("%i\0", 3));
}

struct Program {
  std::string name;
  std::vector<fs::path> modules;
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The golden programs and the samples: NAME.zub files and NAME/ folders of
// modules, compiled in name order. A folder with a project file needs the
// project's pictures, which this plain compile does not load: left out.
std::vector<Program> Programs() {
  std::vector<Program> programs;
  for (const fs::path& dir :
       {fs::path(ZUB_SOURCE_DIR) / "tests" / "golden", fs::path(ZUB_SOURCE_DIR) / "samples"})
    for (const auto& entry : fs::directory_iterator(dir)) {
      Program p{entry.path().filename().string(), {}};
      if (entry.is_directory()) {
        bool project = false;
        for (const auto& m : fs::directory_iterator(entry.path())) {
          if (m.path().extension() == ".zub") p.modules.push_back(m.path());
          if (m.path().extension() == ".zubproj") project = true;
        }
        if (project) continue;
        std::sort(p.modules.begin(), p.modules.end());
      } else if (entry.path().extension() == ".zub") {
        p.modules.push_back(entry.path());
      }
      if (!p.modules.empty()) programs.push_back(p);
    }
  return programs;
}

// The text of a line without its comment and blanks.
std::string Statement(const std::string& text, long line) {
  std::istringstream in(text);
  std::string s;
  for (long n = 0; n < line && std::getline(in, s);) ++n;
  bool literal = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') literal = !literal;
    if (s[i] == '\'' && !literal) s.resize(i);
  }
  const auto first = s.find_first_not_of(" \t\r");
  return first == std::string::npos ? "" : s.substr(first);
}

// Marks change nothing of a listing; the map of every program names only
// lines of its modules that hold statements.
TEST(SourceMap, ListingsStayAsTheyWereAndMapsNameStatements) {
  const std::vector<Program> programs = Programs();
  ASSERT_GT(programs.size(), 20u);
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    TextModules modules;
    std::vector<std::string> names, texts;
    for (const auto& path : p.modules) {
      names.push_back(path.filename().string());
      texts.push_back(Slurp(path));
      modules.add(names.back(), texts.back());
    }
    std::string listings[2];
    for (const bool mark : {false, true}) {
      MemoryLog log;
      CompilerState state(log, {});
      state.markSourceLines = mark;
      ScanModules(state, GatherSource(modules));
      ASSERT_FALSE(state.error) << log.text();
      if (mark) TakeSourceMarks(state.asmListing, state.markModules);
      listings[mark] = state.asmListing;
    }
    EXPECT_EQ(listings[1], listings[0]);

    MemoryLog log;
    Compiler compiler(log);
    ProjectSettings settings;
    settings.ti89 = settings.ti92p = false;
    ASSERT_TRUE(compiler.Compile(modules, settings)) << log.text();
    const SourceMap& map = compiler.sourceMap();
    ASSERT_GE(map.entries.size(), 2u);
    EXPECT_EQ(map.entries.front().offset, 0u);
    EXPECT_EQ(map.entries.back().module, -1);
    for (const Entry& e : map.entries) {
      if (e.module < 0) continue;
      const auto m = std::find(names.begin(), names.end(), map.modules[std::size_t(e.module)]);
      const std::size_t index = std::size_t(m - names.begin());
      ASSERT_LT(index, texts.size());
      EXPECT_NE(Statement(texts[index], e.line), "") << map.place(e);
    }
  }
}

}  // namespace
}  // namespace zub

namespace zub {
namespace {

// Version 2: what a debugger needs, written and read back; version 1 maps
// stay readable (the tests above).
TEST(SourceMapFile, Version2RoundTripsAndRefusesBrokenLines) {
  SourceMap map;
  map.modules = {"a.zub"};
  map.imageSize = 0x200;
  map.entries = {{0x0000, 0, 3, 0}, {0x0010, 0, 4, 2}, {0x0010 + 8, 0, 4, 2}, {0x0040, -1, 0, -1}};
  map.types = {{"Point", {{"x", "Integer", 0}, {"y", "Long", 2}}}};
  map.publics = {{"Spot", "Point", 0x0100}, {"Spot.x", "Integer", 0x0100}, {"Spot.y", "Long", 0x0102}};
  map.routines = {{"MAIN", 0, 2, 9, 0x0000, 0x0030, {}, {{"i", "Integer", -2}}},
                  {"F", 0, 10, 12, 0x0030, 0x0040, {{"a", "String", 4}, {"b\\c", "Long", 8}}, {}}};
  map.calls = {{0x0014, 6, "F"}};
  const std::string text = WriteSourceMap(map);
  EXPECT_EQ(text,
            "ZUB source map 2\nimage 512 00000000\nmodule 1 a.zub\n"
            "type Point\nmember x Integer 0\nmember y Long 2\n"
            "public Spot Point 0100\npublic Spot.x Integer 0100\npublic Spot.y Long 0102\n"
            "routine 1 2 9 0000 0030 MAIN\nlocal i Integer -2\n"
            "routine 1 10 12 0030 0040 F\nparam a String 4\nparam b\\\\c Long 8\n"
            "call 0014 6 F\n"
            "0000 1 3 0\n0010 1 4 2\n0018 1 4 2\n0040 -\n");
  SourceMap read;
  std::string error;
  ASSERT_TRUE(ReadSourceMap(text, read, error)) << error;
  EXPECT_EQ(read, map);
  EXPECT_EQ(read.routineAt(0x2F)->name, "MAIN");
  EXPECT_EQ(read.routineAt(0x30)->name, "F");
  EXPECT_EQ(read.routineAt(0x40), nullptr);
  EXPECT_EQ(read.callReturningTo(0x14)->depth, 6);
  EXPECT_EQ(read.callReturningTo(0x12), nullptr);
  EXPECT_EQ(read.ranges(0, 4), (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x10, 0x18}, {0x18, 0x40}}));

  const std::string head = "ZUB source map 2\nimage 512 00000000\nmodule 1 a.zub\n";
  const std::string end = "0000 1 1 0\n0010 -\n";
  struct Case {
    std::string text;
    std::string error;
  } cases[] = {
      {head + "0000 1 1\n0010 -\n", "line 4: expected \"OFFSET MODULE LINE DEPTH\""},
      {head + "0000 1 1 -2\n0010 -\n", "line 4: expected \"OFFSET MODULE LINE DEPTH\""},
      {head + "member x Integer 0\n" + end, "line 4: a member before any type"},
      {head + "local i Integer -2\n" + end, "line 4: a local before any routine"},
      {head + "routine 2 1 1 0000 0010 M\n" + end, "line 4: module 2 is not declared"},
      {head + "routine 1 5 4 0000 0010 M\n" + end, "line 4: a routine's lines or code are out of order"},
      {head + "routine 1 1 1 0000 0400 M\n" + end, "line 6: a routine's code lies outside the image"},
      {head + "public P Integer 0400\n" + end, "line 4: a Public outside the image"},
      {head + "call 0010 2 F\ncall 0010 2 F\n" + end, "line 5: calls out of order"},
      {head + "public P Integer\n" + end, "line 4: expected \"public NAME TYPE OFFSET\""},
      {head + "weird 1\n" + end, "line 4: unknown line \"weird\""},
      {head + end + "type T\n", "line 6: an entry after the end"},
      {head + "0000 1 1 0\ntype T\n0010 -\n", "line 5: \"type\" after the first entry"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(ReadSourceMap(c.text, read, error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << "\n" << error;
  }
}

// The map of a compiled program: frames as the code addresses them.
TEST(SourceMap, TheCompilerRecordsRoutinesFramesAndPublics) {
  TextModules modules(std::vector<TextModules::Module>{{"m.zub",
                                                        "Type Point\r\n"                                  // 1
                                                        "  x as Integer\r\n"                              // 2
                                                        "  y as Long\r\n"                                 // 3
                                                        "EndType\r\n"                                     // 4
                                                        "Public Total as Long\r\n"                        // 5
                                                        "Public P as Point\r\n"                           // 6
                                                        "Function F(a as Integer, b as Long) as Long\r\n"  // 7
                                                        "  Local r as Long\r\n"                           // 8
                                                        "  r = b + 1\r\n"                                 // 9
                                                        "  Return r\r\n"                                  // 10
                                                        "Procedure MAIN\r\n"                              // 11
                                                        "  Local i as Integer\r\n"                        // 12
                                                        "  Local q as Point\r\n"                          // 13
                                                        "  Total = F(1, 2)\r\n"}});                       // 14
  MemoryLog log;
  Compiler compiler(log);
  ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;
  ASSERT_TRUE(compiler.Compile(modules, settings)) << log.text();
  const SourceMap& map = compiler.sourceMap();
  ASSERT_EQ(map.types.size(), 1u);
  EXPECT_EQ(map.types[0].members, (std::vector<SourceMap::Member>{{"x", "Integer", 0}, {"y", "Long", 2}}));
  ASSERT_EQ(map.routines.size(), 2u);
  const SourceMap::Routine& main = map.routines[0];
  const SourceMap::Routine& f = map.routines[1];
  EXPECT_EQ(main.name, "MAIN");
  EXPECT_EQ(main.start, 0u);
  EXPECT_EQ(main.end, f.start);
  EXPECT_EQ(std::make_pair(main.firstLine, main.lastLine), std::make_pair(11L, 14L));
  // Locals below the frame base in the order declared; a record's members
  // one after the other.
  EXPECT_EQ(main.locals, (std::vector<SourceMap::Variable>{{"i", "Integer", -2},
                                                           {"q", "Point", -2},
                                                           {"q.x", "Integer", -4},
                                                           {"q.y", "Long", -8}}));
  EXPECT_EQ(f.name, "F");
  EXPECT_EQ(std::make_pair(f.firstLine, f.lastLine), std::make_pair(7L, 10L));
  EXPECT_EQ(f.end, map.entries.back().offset);
  // The caller pushes b, then a: a just above the return address.
  EXPECT_EQ(f.params, (std::vector<SourceMap::Variable>{{"a", "Integer", 4}, {"b", "Long", 6}}));
  EXPECT_EQ(f.locals, (std::vector<SourceMap::Variable>{{"r", "Long", -4}}));
  // Publics in the order of the data: P where its first member is.
  ASSERT_EQ(map.publics.size(), 4u);
  EXPECT_EQ(map.publics[1].name, "P");
  EXPECT_EQ(map.publics[1].offset, map.publics[2].offset);
  EXPECT_EQ(map.publics[0].offset + 4, map.publics[2].offset);  // Total is a Long
  EXPECT_EQ(map.publics[2].offset + 2, map.publics[3].offset);
  // One call of F, from line 14: its frame holds MAIN's Locals (8 bytes)
  // and F's arguments (6 bytes), plus what the expression saved.
  ASSERT_EQ(map.calls.size(), 1u);
  EXPECT_EQ(map.calls[0].routine, "F");
  EXPECT_GE(map.calls[0].depth, 14);
  EXPECT_EQ(map.find(map.calls[0].offset - 1)->line, 14);
  // Lines start with the frame's Locals in use.
  for (const Entry& e : map.entries)
    if (e.module == 0 && e.line == 14) {
      EXPECT_EQ(e.depth, 8);
    }
}

}  // namespace
}  // namespace zub
