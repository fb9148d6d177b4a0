#include "translator/project_file.h"

#include <toml++/toml.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "assembler/output_batch.h"
#include "translator/input_file.h"
#include "translator/toml_bounds.h"
#include "translator/toml_text.h"

namespace zub {

namespace {

namespace fs = std::filesystem;

// The targets a project may name, and the flag each one sets.
struct TargetName {
  std::string_view name;
  bool ProjectFile::*flag;
};
constexpr TargetName kTargets[] = {
    {"ti89", &ProjectFile::ti89},
    {"ti92p", &ProjectFile::ti92p},
};

class Reader {
 public:
  explicit Reader(const std::string& file) : file_(file) {}

  void Fail(long line, std::string message) { result.errors.push_back({file_, line, std::move(message)}); }
  void Fail(const toml::node& node, std::string message) {
    Fail(static_cast<long>(node.source().begin.line), std::move(message));
  }

  // A text value; reports `what` when the node is not one.
  bool Text(const toml::node& node, const std::string& what, std::string& out) {
    if (const auto* value = node.as_string()) {
      out = value->get();
      return true;
    }
    Fail(node, what + " must be a text in double quotes");
    return false;
  }

  void ReadTop(const toml::table& top) {
    bool sawModules = false;
    for (const auto& [key, node] : top) {
      const std::string k(key.str());
      if (k == "name") {
        Text(node, "'name'", result.project.name);
      } else if (k == "comment") {
        Text(node, "'comment'", result.project.comment);
      } else if (k == "output") {
        Text(node, "'output'", result.project.output);
      } else if (k == "targets") {
        ReadTargets(node);
      } else if (k == "modules") {
        sawModules = true;
        result.project.modulesLine = static_cast<long>(key.source().begin.line);
        ReadModules(node);
      } else if (k == "tile") {
        ReadItems(node, "tile", [this](const toml::table& t, long line) { ReadTile(t, line); });
      } else if (k == "bitmap") {
        ReadItems(node, "bitmap", [this](const toml::table& t, long line) { ReadBitmap(t, line); });
      } else {
        Fail(static_cast<long>(key.source().begin.line),
             UnknownKey(k, "name, comment, targets, modules, output, [[tile]], [[bitmap]]"));
      }
    }
    if (!sawModules)
      Fail(0, "'modules' is missing: list the program's modules, as in modules = [\"main.zub\"]");
  }

  void ReadTargets(const toml::node& node) {
    const auto* list = node.as_array();
    if (!list) {
      Fail(node, "'targets' must be a list such as [\"ti89\", \"ti92p\"]");
      return;
    }
    ProjectFile& p = result.project;
    p.ti89 = p.ti92p = false;
    for (const auto& entry : *list) {
      std::string name;
      if (!Text(entry, "each target", name)) continue;
      bool known = false;
      for (const auto& target : kTargets)
        if (name == target.name) {
          p.*target.flag = true;
          known = true;
        }
      if (!known) Fail(entry, "unknown target \"" + name + "\": the targets are \"ti89\" and \"ti92p\"");
    }
    if (list->empty()) Fail(node, "'targets' is empty: a project is built for \"ti89\", \"ti92p\" or both");
  }

  void ReadModules(const toml::node& node) {
    const auto* list = node.as_array();
    if (!list) {
      Fail(node, "'modules' must be a list of module files, as in modules = [\"main.zub\"]");
      return;
    }
    if (list->empty()) Fail(node, "'modules' is empty: a program needs at least one module");
    for (const auto& entry : *list) {
      std::string path;
      if (Text(entry, "each module", path)) result.project.modules.push_back(path);
    }
  }

  template <typename ReadOne>
  void ReadItems(const toml::node& node, const std::string& kind, ReadOne readOne) {
    const auto* list = node.as_array();
    if (!list || !list->is_array_of_tables()) {
      Fail(node, "'" + kind + "' must be written as [[" + kind + "]] tables");
      return;
    }
    for (const auto& entry : *list) {
      const toml::table& table = *entry.as_table();
      readOne(table, static_cast<long>(table.source().begin.line));
    }
  }

  // The keys every item must have: reports each missing one at the item.
  void Require(const toml::table& table, long line, const std::string& kind,
               std::initializer_list<std::string_view> keys) {
    for (const auto key : keys)
      if (!table.contains(key)) Fail(line, "[[" + kind + "]] without '" + std::string(key) + "'");
  }

  void ReadTile(const toml::table& table, long line) {
    ProjectTile tile;
    tile.line = line;
    Require(table, line, "tile", {"name", "size", "image"});
    for (const auto& [key, node] : table) {
      const std::string k(key.str());
      if (k == "name") {
        Text(node, "the tile's 'name'", tile.name);
      } else if (k == "image") {
        Text(node, "the tile's 'image'", tile.image);
      } else if (k == "size") {
        if (const auto* value = node.as_integer()) {
          const std::int64_t size = value->get();
          tile.size = size < -1000000 || size > 1000000 ? -1 : static_cast<int>(size);
        } else {
          Fail(node, "the tile's 'size' must be a number: 8, 16 or 32");
        }
      } else {
        Fail(static_cast<long>(key.source().begin.line), UnknownKey(k, "name, size, image"));
      }
    }
    result.project.tiles.push_back(std::move(tile));
  }

  void ReadBitmap(const toml::table& table, long line) {
    ProjectBitmap bitmap;
    bitmap.line = line;
    Require(table, line, "bitmap", {"name", "image"});
    for (const auto& [key, node] : table) {
      const std::string k(key.str());
      if (k == "name") {
        Text(node, "the bitmap's 'name'", bitmap.name);
      } else if (k == "image") {
        Text(node, "the bitmap's 'image'", bitmap.image);
      } else {
        Fail(static_cast<long>(key.source().begin.line), UnknownKey(k, "name, image"));
      }
    }
    result.project.bitmaps.push_back(std::move(bitmap));
  }

  static std::string UnknownKey(const std::string& key, const std::string& known) {
    return "unknown key '" + key + "' (the keys here are " + known + ")";
  }

  ProjectFileResult result;

 private:
  std::string file_;
};

}  // namespace

std::string FormatProjectFileError(const ProjectFileError& error) {
  if (error.line > 0) return error.file + ":" + std::to_string(error.line) + ": " + error.message;
  return error.file + ": " + error.message;
}

// project file := TOML document with the keys above (see the header)
ProjectFileResult ParseProjectFile(std::string_view text, const std::string& fileName) {
  Reader reader(fileName);
  if (const TomlShapeProblem shape = CheckTomlShape(text); shape.line > 0) {
    reader.Fail(shape.line, "not a project file: " + shape.message);
    return std::move(reader.result);
  }
  toml::table top;
  try {
    top = toml::parse(text, fileName);
  } catch (const toml::parse_error& error) {
    reader.Fail(static_cast<long>(error.source().begin.line),
                "not a valid TOML file: " + std::string(error.description()));
    return std::move(reader.result);
  }
  reader.ReadTop(top);
  return std::move(reader.result);
}

ProjectFileResult LoadProjectFile(const fs::path& path) {
  const std::string name = path.string();
  auto failed = [&](const std::string& message) {
    ProjectFileResult result;
    result.errors.push_back({name, 0, message});
    return result;
  };
  InputFile file = ReadInputFile(path, kMaxProjectFileBytes);
  switch (file.problem) {
    case InputProblem::kNone:
      break;
    case InputProblem::kMissing:
      return failed("no such file");
    case InputProblem::kFolder:
      return failed("is a folder, not a project file");
    case InputProblem::kNotRegular:
      return failed("is " + file.kind + ", not a project file");
    case InputProblem::kUnreadable:
      return failed("cannot be read");
    case InputProblem::kTooLarge:
      return failed("larger than " + std::to_string(kMaxProjectFileBytes >> 20) + " MB: not a project file");
  }
  ProjectFileResult result = ParseProjectFile(file.bytes, name);
  // The project file's own TOML would be read as the program's text.
  for (const auto& module : result.project.modules) {
    std::error_code ec;
    if (fs::equivalent(ProjectRelativePath(path, module), path, ec) && !ec) {
      result.errors.push_back({name, result.project.modulesLine,
                               "the project file lists itself as a module: 'modules' names the program's "
                               ".zub files"});
      break;
    }
  }
  return result;
}

std::string ProjectFileText(const ProjectFile& project) {
  std::ostringstream out;
  out << "name = " << TomlString(project.name) << "\n";
  out << "comment = " << TomlString(project.comment) << "\n";
  std::vector<std::string> targets;
  for (const auto& target : kTargets)
    if (project.*target.flag) targets.emplace_back(target.name);
  out << "targets = " << TomlStringList(targets) << "\n";
  out << "modules = " << TomlStringList(project.modules) << "\n";
  if (!project.output.empty()) out << "output = " << TomlString(project.output) << "\n";
  for (const auto& tile : project.tiles) {
    out << "\n[[tile]]\n";
    out << "name = " << TomlString(tile.name) << "\n";
    out << "size = " << tile.size << "\n";
    out << "image = " << TomlString(tile.image) << "\n";
  }
  for (const auto& bitmap : project.bitmaps) {
    out << "\n[[bitmap]]\n";
    out << "name = " << TomlString(bitmap.name) << "\n";
    out << "image = " << TomlString(bitmap.image) << "\n";
  }
  return out.str();
}

bool SaveProjectFile(const ProjectFile& project, const fs::path& path, std::string& error) {
  const std::string text = ProjectFileText(project);
  // Written beside the file and renamed over it (through a link, to the
  // file it leads to); what is not a file is never replaced.
  if (const std::string problem = OutputPathProblem(path); !problem.empty()) {
    error = "cannot write " + path.string() + ": it " + problem;
    return false;
  }
  OutputBatch batch;
  std::string cause, failed;
  if (!batch.Stage(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), {},
                   cause) ||
      !batch.Commit(nullptr, failed, cause)) {
    error = "cannot write " + path.string() + " (" + cause + ")";
    return false;
  }
  return true;
}

fs::path ProjectRelativePath(const fs::path& projectFile, const std::string& path) {
  const fs::path given(path);
  if (given.is_absolute()) return given;
  return projectFile.parent_path() / given;
}

ProjectSettings ProjectSettingsOf(const ProjectFile& project, const fs::path& projectFile) {
  ProjectSettings settings;
  settings.name = project.name;
  settings.comment = project.comment;
  settings.ti89 = project.ti89;
  settings.ti92p = project.ti92p;
  if (!project.output.empty()) {
    settings.outputDir = ProjectRelativePath(projectFile, project.output).string();
  } else {
    const fs::path folder = projectFile.parent_path();
    settings.outputDir = folder.empty() ? "." : folder.string();
  }
  return settings;
}

}  // namespace zub
