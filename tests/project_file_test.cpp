// Project files: what a hand-written file means, the messages for files
// that are wrong (with their lines), and files written by SaveProjectFile
// reading back as what was saved.
#include "translator/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace zub {
namespace {

const char* const kExample = R"(name = "game"                  # on-calculator name (default myprojct)
comment = "Made with ZUB"
targets = ["ti89", "ti92p"]    # default: both
modules = ["main.zub", "enemies.zub"]   # in this order
output = "build"               # folder for the executables (default: the project file's folder)

[[tile]]
name = "hero"
size = 16                      # 8, 16 or 32
image = "art/hero.png"

[[bitmap]]
name = "title"
image = "art/title.png"        # 240 x 128 or 160 x 100
)";

TEST(ProjectFile, ReadsTheDocumentedExample) {
  const ProjectFileResult r = ParseProjectFile(kExample, "game.zubproj");
  ASSERT_TRUE(r.ok()) << FormatProjectFileError(r.errors[0]);
  const ProjectFile& p = r.project;
  EXPECT_EQ(p.name, "game");
  EXPECT_EQ(p.comment, "Made with ZUB");
  EXPECT_TRUE(p.ti89);
  EXPECT_TRUE(p.ti92p);
  EXPECT_EQ(p.modules, (std::vector<std::string>{"main.zub", "enemies.zub"}));
  EXPECT_EQ(p.output, "build");
  ASSERT_EQ(p.tiles.size(), 1u);
  EXPECT_EQ(p.tiles[0].name, "hero");
  EXPECT_EQ(p.tiles[0].size, 16);
  EXPECT_EQ(p.tiles[0].image, "art/hero.png");
  EXPECT_EQ(p.tiles[0].line, 7);
  ASSERT_EQ(p.bitmaps.size(), 1u);
  EXPECT_EQ(p.bitmaps[0].name, "title");
  EXPECT_EQ(p.bitmaps[0].image, "art/title.png");
  EXPECT_EQ(p.bitmaps[0].line, 12);
}

TEST(ProjectFile, OnlyModulesIsRequired) {
  const ProjectFileResult r = ParseProjectFile("modules = [\"a.zub\"]\n", "p.zubproj");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.project.name, "myprojct");
  EXPECT_EQ(r.project.comment, "Made with ZUB");
  EXPECT_TRUE(r.project.ti89 && r.project.ti92p);
  EXPECT_TRUE(r.project.output.empty());
  EXPECT_TRUE(r.project.tiles.empty() && r.project.bitmaps.empty());

  const ProjectSettings s = ProjectSettingsOf(r.project, "dir/sub/p.zubproj");
  EXPECT_EQ(s.outputDir, "dir/sub");
  EXPECT_EQ(ProjectSettingsOf(r.project, "p.zubproj").outputDir, ".");
}

TEST(ProjectFile, TargetsChooseTheModels) {
  const ProjectFileResult one = ParseProjectFile("modules=[\"a.zub\"]\ntargets=[\"ti92p\"]\n", "p");
  ASSERT_TRUE(one.ok());
  EXPECT_FALSE(one.project.ti89);
  EXPECT_TRUE(one.project.ti92p);
  // No target would build nothing: that is an error, on the line of the key.
  const ProjectFileResult none = ParseProjectFile("modules=[\"a.zub\"]\ntargets=[]\n", "p");
  ASSERT_EQ(none.errors.size(), 1u);
  EXPECT_EQ(FormatProjectFileError(none.errors[0]),
            "p:2: 'targets' is empty: a project is built for \"ti89\", \"ti92p\" or both");
}

// The TOML parser follows dotted keys and nesting by recursion: a text
// beyond the bounds is refused before it is parsed, with its line, however
// deep it goes; the same shapes inside strings and comments are text.
TEST(ProjectFile, KeysAndNestingTooDeepAreRefusedBeforeParsing) {
  auto parts = [](int n, const std::string& part) {
    std::string key = part;
    for (int i = 1; i < n; ++i) key += "." + part;
    return key;
  };
  const std::string head = "modules = [\"a.zub\"]\n";
  struct Case {
    const char* what;
    std::string text;
    std::string error;  // empty: parsed as TOML
  } cases[] = {
      {"a table header 35,000 deep", head + "[" + parts(35000, "a") + ".b]\n",
       "p:2: not a project file: a key of more than 64 dotted parts: no key of a project file has that many"},
      {"a dotted key", head + parts(100000, "k") + " = 1\n",
       "p:2: not a project file: a key of more than 64 dotted parts: no key of a project file has that many"},
      {"an inline table", head + "x = {" + parts(5000, "q") + " = 1}\n",
       "p:2: not a project file: a key of more than 64 dotted parts: no key of a project file has that many"},
      {"arrays", head + "x = " + std::string(100000, '[') + std::string(100000, ']') + "\n",
       "p:2: not a project file: brackets nested more than 64 deep: no value of a project file is"},
      {"arrays over lines", head + "x = [\n" + std::string(65, '[') + "\n",
       "p:3: not a project file: brackets nested more than 64 deep: no value of a project file is"},
      {"a long line", head + "comment = \"" + std::string(70000, 'c') + "\"\n",
       "p:2: not a project file: a line longer than 65536 characters: no line of a project file is that "
       "long"},
      {"63 dots", head + "[" + parts(64, "a") + "]\n", ""},
      {"dots and brackets in strings",
       head + "comment = \"" + std::string(500, '.') + std::string(500, '[') + "\"\n", ""},
      {"in a literal string", head + "comment = '" + std::string(500, '.') + "'\n", ""},
      {"in a multi-line string", head + "comment = \"\"\"\n" + std::string(500, '{') + "\n\"\"\"\n", ""},
      {"in a comment", head + "# " + std::string(500, '.') + "\n", ""},
  };
  for (const auto& c : cases) {
    const ProjectFileResult r = ParseProjectFile(c.text, "p");
    if (c.error.empty()) {
      // Whatever TOML makes of it, no bound was met.
      for (const auto& e : r.errors)
        EXPECT_EQ(e.message.find("not a project file"), std::string::npos) << c.what;
    } else {
      ASSERT_EQ(r.errors.size(), 1u) << c.what;
      EXPECT_EQ(FormatProjectFileError(r.errors[0]), c.error) << c.what;
    }
  }
}

TEST(ProjectFile, PathsAreTakenFromTheProjectFolder) {
  EXPECT_EQ(ProjectRelativePath("games/x/p.zubproj", "art/a.png"), fs::path("games/x/art/a.png"));
  EXPECT_EQ(ProjectRelativePath("games/x/p.zubproj", "/abs/a.png"), fs::path("/abs/a.png"));
  ProjectFile p;
  p.output = "out";
  EXPECT_EQ(ProjectSettingsOf(p, "games/x/p.zubproj").outputDir, "games/x/out");
}

// Each wrong file gives a message at its line (0: about the whole file).
TEST(ProjectFile, WrongFilesAreReportedWithTheirLines) {
  struct Case {
    const char* text;
    long line;
    const char* message;  // a part of the message
  };
  const Case cases[] = {
      {"modules = [\"a.zub\"\nname = \"x\"\n", 2, "not a valid TOML file"},
      {"name = \"x\"\nmodules = \n", 2, "not a valid TOML file"},
      {"name = \"game\"\n", 0, "'modules' is missing"},
      {"modules = []\n", 1, "'modules' is empty"},
      {"modules = \"a.zub\"\n", 1, "'modules' must be a list"},
      {"modules = [\"a.zub\", 3]\n", 1, "each module must be a text"},
      {"modules = [\"a.zub\"]\nname = 5\n", 2, "'name' must be a text"},
      {"modules = [\"a.zub\"]\ncomment = true\n", 2, "'comment' must be a text"},
      {"modules = [\"a.zub\"]\noutput = []\n", 2, "'output' must be a text"},
      {"modules = [\"a.zub\"]\ntargets = \"ti89\"\n", 2, "'targets' must be a list"},
      {"modules = [\"a.zub\"]\ntargets = [\"ti89\", \"ti83\"]\n", 2, "unknown target \"ti83\""},
      {"modules = [\"a.zub\"]\nmodule = [\"b.zub\"]\n", 2, "unknown key 'module'"},
      {"modules = [\"a.zub\"]\n[tile]\nname = \"a\"\n", 2, "'tile' must be written as [[tile]] tables"},
      {"modules = [\"a.zub\"]\n\n[[tile]]\nname = \"a\"\nimage = \"a.png\"\n", 3, "[[tile]] without 'size'"},
      {"modules = [\"a.zub\"]\n[[tile]]\nname = \"a\"\nsize = \"big\"\nimage = \"a.png\"\n", 4,
       "the tile's 'size' must be a number"},
      {"modules = [\"a.zub\"]\n[[tile]]\nname = \"a\"\nsize = 8\nimage = \"a.png\"\ncolour = 1\n", 6,
       "unknown key 'colour'"},
      {"modules = [\"a.zub\"]\n[[bitmap]]\nimage = \"a.png\"\n", 2, "[[bitmap]] without 'name'"},
      {"modules = [\"a.zub\"]\n[[bitmap]]\nname = \"t\"\nimage = 1\n", 4,
       "the bitmap's 'image' must be a text"},
      {"modules = [\"a.zub\"]\n[[bitmap]]\nname = \"t\"\nimage = \"t.png\"\nsize = 8\n", 5,
       "unknown key 'size'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ProjectFileResult r = ParseProjectFile(c.text, "bad.zubproj");
    ASSERT_FALSE(r.ok());
    const ProjectFileError& e = r.errors[0];
    EXPECT_EQ(e.file, "bad.zubproj");
    EXPECT_EQ(e.line, c.line) << e.message;
    EXPECT_NE(e.message.find(c.message), std::string::npos) << e.message;
  }
}

TEST(ProjectFile, ErrorsAreFormattedWithFileAndLine) {
  EXPECT_EQ(FormatProjectFileError({"g.zubproj", 3, "bad"}), "g.zubproj:3: bad");
  EXPECT_EQ(FormatProjectFileError({"g.zubproj", 0, "bad"}), "g.zubproj: bad");
}

class ProjectFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zubproj_test_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ProjectFileOnDisk, SavedProjectReadsBackUnchanged) {
  ProjectFile p;
  p.name = "game2";
  p.comment = "Quote \" back\\slash \t tab";
  p.ti89 = false;
  p.modules = {"main.zub", "sub dir/ü.zub"};
  p.output = "build";
  p.tiles = {{"hero", 8, "art/hero.png", 0}, {"wall", 32, "art/wall.png", 0}};
  p.bitmaps = {{"title", "art/title.png", 0}};

  const fs::path path = dir / "game.zubproj";
  std::string error;
  ASSERT_TRUE(SaveProjectFile(p, path, error)) << error;
  EXPECT_FALSE(fs::exists(dir / "game.zubproj.tmp"));

  const ProjectFileResult r = LoadProjectFile(path);
  ASSERT_TRUE(r.ok()) << FormatProjectFileError(r.errors[0]);
  EXPECT_EQ(r.project.name, p.name);
  EXPECT_EQ(r.project.comment, p.comment);
  EXPECT_EQ(r.project.ti89, false);
  EXPECT_EQ(r.project.ti92p, true);
  EXPECT_EQ(r.project.modules, p.modules);
  EXPECT_EQ(r.project.output, p.output);
  ASSERT_EQ(r.project.tiles.size(), 2u);
  EXPECT_EQ(r.project.tiles[1].name, "wall");
  EXPECT_EQ(r.project.tiles[1].size, 32);
  EXPECT_EQ(r.project.tiles[1].image, "art/wall.png");
  ASSERT_EQ(r.project.bitmaps.size(), 1u);
  EXPECT_EQ(r.project.bitmaps[0].image, "art/title.png");

  // Written by hand as a person would: keys in the documented order.
  const std::string text = ProjectFileText(p);
  EXPECT_LT(text.find("name ="), text.find("comment ="));
  EXPECT_LT(text.find("comment ="), text.find("targets = [\"ti92p\"]"));
  EXPECT_LT(text.find("targets ="), text.find("modules ="));
  EXPECT_LT(text.find("modules ="), text.find("output ="));
  EXPECT_LT(text.find("output ="), text.find("[[tile]]"));
  EXPECT_LT(text.find("[[tile]]"), text.find("[[bitmap]]"));
}

TEST_F(ProjectFileOnDisk, SaveReplacesAnExistingFileWhole) {
  const fs::path path = dir / "p.zubproj";
  std::ofstream(path) << std::string(5000, '#') << "\n";
  ProjectFile p;
  p.modules = {"a.zub"};
  std::string error;
  ASSERT_TRUE(SaveProjectFile(p, path, error)) << error;
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), ProjectFileText(p));
}

TEST_F(ProjectFileOnDisk, SaveIntoAMissingFolderFailsAndSaysWhere) {
  ProjectFile p;
  p.modules = {"a.zub"};
  std::string error;
  EXPECT_FALSE(SaveProjectFile(p, dir / "no" / "p.zubproj", error));
  EXPECT_NE(error.find("p.zubproj"), std::string::npos);
}

TEST_F(ProjectFileOnDisk, UnreadableFilesAreReported) {
  const ProjectFileResult missing = LoadProjectFile(dir / "none.zubproj");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.errors[0].message, "no such file");
  const ProjectFileResult folder = LoadProjectFile(dir);
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.errors[0].message, "is a folder, not a project file");
  std::ofstream(dir / "huge.zubproj") << std::string(kMaxProjectFileBytes + 1, '#');
  const ProjectFileResult huge = LoadProjectFile(dir / "huge.zubproj");
  ASSERT_FALSE(huge.ok());
  EXPECT_NE(huge.errors[0].message.find("larger than"), std::string::npos);
  // A pipe is refused from what it is, before it is opened: reading it
  // would wait for a writer that never comes.
  ASSERT_EQ(mkfifo((dir / "pipe.zubproj").c_str(), 0600), 0);
  const ProjectFileResult pipe = LoadProjectFile(dir / "pipe.zubproj");
  ASSERT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.errors[0].message, "is a named pipe, not a project file");
  const ProjectFileResult device = LoadProjectFile("/dev/zero");
  ASSERT_FALSE(device.ok());
  EXPECT_EQ(device.errors[0].message, "is a character device, not a project file");
}

// Save writes through a link to the file it leads to, and never replaces
// what is not a file.
TEST_F(ProjectFileOnDisk, SaveWritesThroughALinkAndReplacesNoPipe) {
  ProjectFile p;
  p.modules = {"a.zub"};
  std::ofstream(dir / "real.zubproj") << "old";
  fs::create_symlink(dir / "real.zubproj", dir / "link.zubproj");
  std::string error;
  ASSERT_TRUE(SaveProjectFile(p, dir / "link.zubproj", error)) << error;
  EXPECT_TRUE(fs::is_symlink(dir / "link.zubproj"));
  EXPECT_EQ(LoadProjectFile(dir / "real.zubproj").project.modules, p.modules);
  ASSERT_EQ(mkfifo((dir / "pipe.zubproj").c_str(), 0600), 0);
  EXPECT_FALSE(SaveProjectFile(p, dir / "pipe.zubproj", error));
  EXPECT_EQ(error, "cannot write " + (dir / "pipe.zubproj").string() + ": it is a named pipe, not a file");
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.zubproj"));
}

TEST_F(ProjectFileOnDisk, AProjectThatListsItselfSaysSo) {
  std::ofstream(dir / "p.zubproj") << "name = \"p\"\nmodules = [\"main.zub\", \"./p.zubproj\"]\n";
  const ProjectFileResult r = LoadProjectFile(dir / "p.zubproj");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(FormatProjectFileError(r.errors[0]),
            (dir / "p.zubproj").string() +
                ":2: the project file lists itself as a module: 'modules' names the program's .zub files");
}

}  // namespace
}  // namespace zub
