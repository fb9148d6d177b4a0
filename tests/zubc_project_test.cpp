// zubc with a project file: what it builds and where, the options over the
// project's settings, and every bad input reported with its file (and
// line) while nothing is written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "png_test_files.h"

namespace fs = std::filesystem;

namespace {

struct ZubcRun {
  int status = -1;
  std::string out;
  std::string err;
};

class ZubcProject : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("zubc_project_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "game" / "art");
    Picture("game/art/hero.png", 16, 16);
    Picture("game/art/title.png", 240, 128);
    Write("game/main.zub", "Procedure MAIN:\r\n  GrayOn\r\n  DrawBitmap title\r\n  PutTile 1, 2, hero\r\n");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
  }
  void Picture(const std::string& name, int width, int height) {
    ASSERT_TRUE(zub::testing_support::WritePng(dir / name, width, height, PNG_FORMAT_RGBA, [](int x, int y) {
      return zub::testing_support::LevelColour(1 + (x + y) % 4);
    }));
  }
  // The project file game/game.zubproj with these keys after `modules`.
  void Project(const std::string& rest, const std::string& modules = "[\"main.zub\"]") {
    Write("game/game.zubproj", "modules = " + modules + "\n" + rest);
  }
  static std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ZubcRun Zubc(const std::string& args) {
    const std::string cmd = "cd " + dir.string() + " && " + std::string(ZUB_BINARY_DIR) + "/zubc " + args +
                            " >" + (dir / "stdout").string() + " 2>" + (dir / "stderr").string();
    const int raw = std::system(cmd.c_str());
    ZubcRun r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "stdout");
    r.err = Slurp(dir / "stderr");
    return r;
  }
  // Every .89z and .9xz under dir, relative to it.
  std::vector<std::string> Executables() {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.path().extension() == ".89z" || e.path().extension() == ".9xz")
        found.push_back(fs::relative(e.path(), dir).string());
    std::sort(found.begin(), found.end());
    return found;
  }

  fs::path dir;
  const std::string kItems =
      "[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"art/hero.png\"\n"
      "[[bitmap]]\nname = \"title\"\nimage = \"art/title.png\"\n";
};

TEST_F(ZubcProject, BuildsIntoItsOwnFolderOrItsOutput) {
  Project("name = \"quest\"\n" + kItems);
  ZubcRun r = Zubc("game/game.zubproj");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Executables(), (std::vector<std::string>{"game/quest.89z", "game/quest.9xz"}));

  fs::remove_all(dir / "game" / "quest.89z");
  fs::remove_all(dir / "game" / "quest.9xz");
  Project("name = \"quest\"\ntargets = [\"ti92p\"]\noutput = \"bin/calc\"\n" + kItems);
  r = Zubc("game/game.zubproj");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Executables(), (std::vector<std::string>{"game/bin/calc/quest.9xz"}));
}

TEST_F(ZubcProject, OptionsOverrideTheProjectsSettings) {
  Project("name = \"quest\"\noutput = \"bin\"\ncomment = \"from the project\"\n" + kItems);
  const ZubcRun r = Zubc("-o out --name other --no-ti92p --comment \"from the options\" game/game.zubproj");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Executables(), (std::vector<std::string>{"out/other.89z"}));
  EXPECT_NE(Slurp(dir / "out" / "other.89z").find("from the options"), std::string::npos);
}

TEST_F(ZubcProject, BadInputIsReportedAndNothingIsWritten) {
  struct Case {
    const char* name;
    std::string project;  // the text after the modules line
    std::string modules;
    int status;
    std::string message;  // the start of a line of stderr
  };
  const std::string file = "game/game.zubproj";
  const Case cases[] = {
      {"not TOML", "name = \n", "[\"main.zub\"]", 2, file + ":2: not a valid TOML file: "},
      {"a missing module", kItems, "[\"main.zub\", \"gone.zub\"]", 2,
       "zubc: " + file + ":1: game/gone.zub: no such file"},
      {"a missing image", "[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"art/gone.png\"\n",
       "[\"main.zub\"]", 2, file + ":2: the image art/gone.png of the tile hero no such file"},
      {"a picture of the wrong size", "[[tile]]\nname = \"hero\"\nsize = 8\nimage = \"art/hero.png\"\n",
       "[\"main.zub\"]", 2, file + ":2: the image art/hero.png is 16 x 16 pixels: the tile hero needs 8 x 8"},
      {"a tile size", "[[tile]]\nname = \"hero\"\nsize = 20\nimage = \"art/hero.png\"\n", "[\"main.zub\"]", 2,
       file + ":2: the tile hero has size 20: a tile is 8, 16 or 32 pixels square"},
      {"a name", "[[tile]]\nname = \"he-ro\"\nsize = 16\nimage = \"art/hero.png\"\n", "[\"main.zub\"]", 2,
       file + ":2: the tile name \"he-ro\" is not a valid name: a letter or \"_\" followed by letters, "
              "digits or \"_\""},
      {"an invalid on-calculator name", "name = \"2fast\"\n" + kItems, "[\"main.zub\"]", 2,
       "zubc: " + file +
           ": Invalid on-calculator name \"2fast\": use 1 to 8 characters, a letter first, then "
           "letters, digits or _"},
      {"a key 35,000 parts deep", "[" + std::string(35000 * 2, '.').replace(0, 1, "a") + "]\n",
       "[\"main.zub\"]", 2,
       file + ":2: not a project file: a key of more than 64 dotted parts: no key of a project file has that "
              "many"},
      {"no target", "targets = []\n" + kItems, "[\"main.zub\"]", 2,
       file + ":2: 'targets' is empty: a project is built for \"ti89\", \"ti92p\" or both"},
      {"the project among its modules", kItems, "[\"main.zub\", \"game.zubproj\"]", 2,
       file + ":1: the project file lists itself as a module: 'modules' names the program's .zub files"},
      {"a module twice", kItems, "[\"main.zub\", \"./main.zub\"]", 2,
       "zubc: " + file + ":1: the module game/./main.zub is given twice: a program names each module once"},
      {"a pipe as a picture", "[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"art/pipe.png\"\n",
       "[\"main.zub\"]", 2,
       file + ":2: the image art/pipe.png of the tile hero is a named pipe, not an image file"},
      {"an empty picture", "[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"art/empty.png\"\n",
       "[\"main.zub\"]", 2,
       file + ":2: the image art/empty.png of the tile hero is an empty file, not a PNG image"},
      {"an executable over a picture",
       "name = \"pic\"\n[[tile]]\nname = \"hero\"\nsize = 16\nimage = \"pic.89z\"\n", "[\"main.zub\"]", 2,
       "zubc: " + file + ":1: the executable game/pic.89z would overwrite the picture game/pic.89z"},
      {"a name the program uses", kItems, "[\"main.zub\", \"more.zub\"]", 1,
       file + ":2: the tile name \"hero\" clashes with the procedure Hero: give the tile another name"},
  };
  Write("game/more.zub", "Procedure Hero\r\n");
  ASSERT_EQ(mkfifo((dir / "game" / "art" / "pipe.png").c_str(), 0600), 0);
  Write("game/art/empty.png", "");
  fs::copy_file(dir / "game" / "art" / "hero.png", dir / "game" / "pic.89z");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Project(c.project, c.modules);
    const ZubcRun r = Zubc("-S game/listing.s " + file);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE(("\n" + r.err).find("\n" + c.message), std::string::npos) << r.err;
    // (the picture named like an executable is the only such file)
    EXPECT_EQ(Executables(), std::vector<std::string>{"game/pic.89z"});
    EXPECT_FALSE(fs::exists(dir / "game" / "listing.s"));
  }
  EXPECT_TRUE(fs::is_fifo(dir / "game" / "art" / "pipe.png"));
}

TEST_F(ZubcProject, AProjectIsBuiltOnItsOwn) {
  Project(kItems);
  ZubcRun r = Zubc("game/game.zubproj game/main.zub");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("zubc: a project file is built on its own: zubc [options] game/game.zubproj"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(mkfifo((dir / "game" / "pipe.zubproj").c_str(), 0600), 0);
  r = Zubc("game/pipe.zubproj");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("game/pipe.zubproj: is a named pipe, not a project file"), std::string::npos) << r.err;
  r = Zubc("game/none.zubproj");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("game/none.zubproj: no such file"), std::string::npos) << r.err;
  EXPECT_EQ(Executables(), std::vector<std::string>{});
}

}  // namespace
