// Saving a hand-written project file: the values that changed are
// rewritten where they stand; comments, order and layout stay. Every
// expected text below is the file as a person would edit it by hand.
#include "translator/project_file_edit.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace zub {
namespace {

const char* const kGame = R"(# The game. Build it with zubc game.zubproj
name = "sprites"
comment = "Made with ZUB"
# The arrow keys are read by their TI-89 codes.
targets = ["ti89"]
modules = ["main.zub"]   # one module

[[bitmap]]
name = "title"
image = "art/title.png"      # 160 x 100

[[tile]]
name = "hero"
size = 16
image = "art/hero.png"

[[tile]]
name = "grass"
size = 16
image = "art/grass.png"
# the last tile
)";

ProjectFile Read(const std::string& text) {
  const ProjectFileResult r = ParseProjectFile(text, "game.zubproj");
  EXPECT_TRUE(r.ok());
  return r.project;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

TEST(ProjectFileEdit, UnchangedProjectKeepsEveryByte) {
  EXPECT_EQ(UpdatedProjectFileText(kGame, Read(kGame)), kGame);
  std::ifstream in(ZUB_SOURCE_DIR "/samples/SpriteGame/game.zubproj", std::ios::binary);
  std::stringstream sample;
  sample << in.rdbuf();
  ASSERT_FALSE(sample.str().empty());
  EXPECT_EQ(UpdatedProjectFileText(sample.str(), Read(sample.str())), sample.str());
}

// Each change, and the file as it should read after it.
TEST(ProjectFileEdit, ChangedValuesAreRewrittenWhereTheyStand) {
  struct Case {
    const char* what;
    void (*change)(ProjectFile&);
    std::string expected;
  };
  const std::string game = kGame;
  const Case cases[] = {
      {"name", [](ProjectFile& p) { p.name = "rocket"; },
       Replaced(game, "name = \"sprites\"", "name = \"rocket\"")},
      {"targets beside a comment", [](ProjectFile& p) { p.ti92p = true; },
       Replaced(game, "targets = [\"ti89\"]", "targets = [\"ti89\", \"ti92p\"]")},
      {"modules, comment after them kept",
       [](ProjectFile& p) {
         p.modules = {"main.zub", "enemies.zub"};
       },
       Replaced(game, "modules = [\"main.zub\"]   #", "modules = [\"main.zub\", \"enemies.zub\"]   #")},
      {"a tile renamed and resized",
       [](ProjectFile& p) {
         p.tiles[1].name = "meadow";
         p.tiles[1].size = 32;
       },
       Replaced(game, "name = \"grass\"\nsize = 16", "name = \"meadow\"\nsize = 32")},
      {"a bitmap's picture", [](ProjectFile& p) { p.bitmaps[0].image = "pictures/title.png"; },
       Replaced(game, "image = \"art/title.png\"      #", "image = \"pictures/title.png\"      #")},
      {"a tile removed with its empty line", [](ProjectFile& p) { p.tiles.erase(p.tiles.begin()); },
       Replaced(game, "\n[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"art/hero.png\"\n", "")},
      {"the last tile removed, the comment after it kept", [](ProjectFile& p) { p.tiles.pop_back(); },
       Replaced(game, "\n[[tile]]\nname = \"grass\"\nsize = 16\nimage = \"art/grass.png\"\n", "")},
      {"a new tile after the last one",
       [](ProjectFile& p) {
         p.tiles.push_back({"stone", 8, "pictures/stone.png", 0});
       },
       Replaced(game, "image = \"art/grass.png\"\n",
                "image = \"art/grass.png\"\n\n[[tile]]\nname = \"stone\"\nsize = 8\nimage = "
                "\"pictures/stone.png\"\n")},
      {"a new bitmap after the only one",
       [](ProjectFile& p) {
         p.bitmaps.push_back({"map", "pictures/map.png", 0});
       },
       Replaced(game, "image = \"art/title.png\"      # 160 x 100\n",
                "image = \"art/title.png\"      # 160 x 100\n\n[[bitmap]]\nname = \"map\"\nimage = "
                "\"pictures/map.png\"\n")},
      {"an output folder after the last key", [](ProjectFile& p) { p.output = "build"; },
       Replaced(game, "# one module\n", "# one module\noutput = \"build\"\n")},
  };
  for (const Case& c : cases) {
    ProjectFile project = Read(kGame);
    c.change(project);
    EXPECT_EQ(UpdatedProjectFileText(kGame, project), c.expected) << c.what;
  }
}

TEST(ProjectFileEdit, OutputFolderRemovedWithItsLine) {
  const std::string with = Replaced(kGame, "# one module\n", "# one module\noutput = \"build\"  # here\n");
  ProjectFile project = Read(with);
  project.output.clear();
  EXPECT_EQ(UpdatedProjectFileText(with, project), kGame);
}

TEST(ProjectFileEdit, NewLinesEndAsTheFilesDo) {
  const std::string crlf = "name = \"a\"\r\nmodules = ['main.zub'] # literal\r\n";
  ProjectFile project = Read(crlf);
  project.bitmaps.push_back({"logo", "pictures/logo.png", 0});
  EXPECT_EQ(UpdatedProjectFileText(crlf, project),
            crlf + "\r\n[[bitmap]]\r\nname = \"logo\"\r\nimage = \"pictures/logo.png\"\r\n");
  // A value written otherwise but the same stays as written.
  project = Read(crlf);
  project.comment = "mine";
  EXPECT_EQ(UpdatedProjectFileText(crlf, project),
            "name = \"a\"\r\nmodules = ['main.zub'] # literal\r\ncomment = \"mine\"\r\n");
}

// What cannot be kept is written anew, as ProjectFileText writes it.
TEST(ProjectFileEdit, FilesThatCannotBeKeptAreWrittenAnew) {
  ProjectFile swapped = Read(kGame);
  std::swap(swapped.tiles[0], swapped.tiles[1]);
  EXPECT_EQ(UpdatedProjectFileText(kGame, swapped), ProjectFileText(swapped));

  const ProjectFile project = Read(kGame);
  EXPECT_EQ(UpdatedProjectFileText("name = [", project), ProjectFileText(project));
  // A file whose keys nest too deep for the parser is never parsed: it is
  // written anew too.
  std::string deep = "modules = [\"main.zub\"]\n[a";
  for (int i = 0; i < 35000; ++i) deep += ".a";
  EXPECT_EQ(UpdatedProjectFileText(deep + "]\n", project), ProjectFileText(project));
}

// Names that need escapes, a multi-line list with comments inside, and
// characters before a value that take more than one byte.
TEST(ProjectFileEdit, AwkwardValues) {
  const std::string text =
      "comment = \"caf\xC3\xA9\" # \xC3\xA9t\xC3\xA9\nname = \"x\"\nmodules = [\n  \"a.zub\", # first\n  "
      "\"b.zub\",\n]\n";
  ProjectFile project = Read(text);
  project.name = "q\"uote";
  project.modules = {"b.zub", "a.zub"};
  const std::string updated = UpdatedProjectFileText(text, project);
  EXPECT_EQ(updated,
            "comment = \"caf\xC3\xA9\" # \xC3\xA9t\xC3\xA9\nname = \"q\\\"uote\"\nmodules = [\"b.zub\", "
            "\"a.zub\"]\n");
}

}  // namespace
}  // namespace zub
