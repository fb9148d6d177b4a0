// zubc: the command-line compiler.
//
//   zubc [options] [--] FILE.zub...
//   zubc [options] [--] PROJECT.zubproj
//
// Compiles the modules, in the given order, as one program and writes
// NAME.89z and NAME.9xz; a project file names the modules, the settings and
// the tiles and bitmaps, and the options override its settings. Exit
// status: 0 when the executables were written, 1 when the compilation
// failed, 2 for a usage error or a bad input (an unreadable module, a
// project file or a picture with errors).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "assembler/executable.h"
#include "assembler/output_batch.h"
#include "assembler/source_map.h"
#include "cli/command_line.h"
#include "cli/console_log.h"
#include "cli/module_files.h"
#include "cli/output_file.h"
#include "library/image_import.h"
#include "translator/compiler.h"
#include "translator/message_log.h"
#include "translator/module_source.h"
#include "translator/project_file.h"
#include "translator/source_limits.h"
#include "zub_version.h"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A problem with the command line or an input, before any compilation.
int UsageError(const std::string& message) {
  std::cerr << "zubc: " << zub::ShowControls(message) << "\n"
            << "Try 'zubc --help'.\n";
  return kExitUsage;
}

int InputError(const std::string& message) {
  std::cerr << "zubc: " << zub::ShowControls(message) << "\n";
  return kExitUsage;
}

// The output folder, created with its parents when missing.
std::string PrepareOutputFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(folder, ec)) return {};
  if (fs::exists(folder, ec)) return "output folder " + folder + " is not a folder";
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder))
    return "cannot create the output folder " + folder + " (" + ec.message() + ")";
  return {};
}

constexpr std::string_view kProjectExtension = ".zubproj";

bool IsProjectFile(const std::string& file) {
  return file.size() > kProjectExtension.size() && file.ends_with(kProjectExtension);
}

int ProjectErrors(const std::vector<zub::ProjectFileError>& errors) {
  for (const auto& e : errors) std::cerr << zub::ShowControls(zub::FormatProjectFileError(e)) << "\n";
  return kExitUsage;
}

// What a compilation reads: the settings, the module files in order and the
// project's tiles and bitmaps.
struct Input {
  zub::ProjectSettings settings;
  std::vector<std::string> modules;
  zub::ProjectItems items;
  std::vector<std::string> pictures;  // the image files of the tiles and bitmaps
  std::string projectFile;            // empty without one
  long modulesLine = 0;               // where the project file lists its modules
};

// The project file's settings, modules and pictures, with the command
// line's settings over them. -1 when all is well, else the exit status
// (the problems printed).
int LoadProject(const zub::cli::Options& options, Input& input) {
  input.projectFile = options.files[0];
  const zub::ProjectFileResult loaded = zub::LoadProjectFile(input.projectFile);
  if (!loaded.ok()) return ProjectErrors(loaded.errors);
  const zub::ProjectFile& project = loaded.project;
  input.settings = zub::ProjectSettingsOf(project, input.projectFile);
  if (options.nameGiven) input.settings.name = options.settings.name;
  if (options.commentGiven) input.settings.comment = options.settings.comment;
  if (options.outputGiven) input.settings.outputDir = options.settings.outputDir;
  input.settings.ti89 = input.settings.ti89 && options.settings.ti89;
  input.settings.ti92p = input.settings.ti92p && options.settings.ti92p;
  for (const auto& module : project.modules)
    input.modules.push_back(zub::ProjectRelativePath(input.projectFile, module).string());
  input.modulesLine = project.modulesLine;
  for (const auto& tile : project.tiles)
    input.pictures.push_back(zub::ProjectRelativePath(input.projectFile, tile.image).string());
  for (const auto& bitmap : project.bitmaps)
    input.pictures.push_back(zub::ProjectRelativePath(input.projectFile, bitmap.image).string());
  zub::ImportResult imported = zub::ImportProjectItems(project, input.projectFile);
  if (!imported.ok()) return ProjectErrors(imported.errors);
  input.items = std::move(imported.items);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const zub::cli::Options options = zub::cli::ParseCommandLine({argv + 1, argv + argc}, error);
  if (!error.empty()) return UsageError(error);
  if (options.help) {
    std::cout << zub::cli::kUsage;
    return kExitOk;
  }
  if (options.version) {
    std::cout << "zubc " << ZUB_VERSION << "\n";
    return kExitOk;
  }
  if (options.files.empty()) return UsageError("no input file");

  Input input;
  input.settings = options.settings;
  input.modules = options.files;
  for (const auto& file : options.files)
    if (IsProjectFile(file) && options.files.size() > 1)
      return UsageError("a project file is built on its own: zubc [options] " + file);
  if (IsProjectFile(options.files[0]))
    if (const int status = LoadProject(options, input); status >= 0) return status;
  // Where a problem of the settings or of a module comes from.
  const std::string origin = input.projectFile.empty()
                                 ? std::string()
                                 : input.projectFile + ":" + std::to_string(input.modulesLine) + ": ";
  if (const std::string problem = zub::CheckProjectSettings(input.settings); !problem.empty())
    return input.projectFile.empty() ? UsageError(problem) : InputError(input.projectFile + ": " + problem);
  if (const std::string problem = zub::CheckTargets(input.settings); !problem.empty())
    return input.projectFile.empty() ? UsageError(problem) : InputError(input.projectFile + ": " + problem);
  for (std::size_t i = 0; i < input.modules.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (zub::SameFile(input.modules[i], input.modules[j]))
        return InputError(origin + "the module " + input.modules[i] +
                          " is given twice: a program names each module once");
  const zub::ProjectSettings& settings = input.settings;

  zub::TextModules modules;
  std::size_t total = 0;
  for (const auto& file : input.modules) {
    std::string text = zub::cli::ReadModule(file, zub::kMaxModuleBytes, error);
    if (!error.empty()) return InputError(origin + error);
    total += text.size();
    if (total > zub::kMaxProgramBytes)
      return InputError("the modules are larger than " + std::to_string(zub::kMaxProgramBytes >> 20) +
                        " MB together: no program that fits a calculator is that long");
    modules.add(file, std::move(text));
  }

  // Every output is checked, and the temporary files of the listing and
  // the map created, before anything is compiled.
  std::vector<zub::cli::RunFile> taken;
  for (const auto& module : input.modules) taken.push_back({"the module", module});
  if (!input.projectFile.empty()) taken.push_back({"the project file", input.projectFile});
  for (const auto& picture : input.pictures) taken.push_back({"the picture", picture});
  for (const auto& path : zub::ExecutablePaths(settings)) {
    const std::string problem = zub::cli::CheckOutputPath("the executable", path.string(), taken);
    if (!problem.empty()) return InputError(origin + problem);
  }
  for (const auto& path : zub::ExecutablePaths(settings)) taken.push_back({"the executable", path.string()});
  if (!options.listingFile.empty()) {
    const std::string problem = zub::cli::CheckOutputPath("-S", options.listingFile, taken);
    if (!problem.empty()) return UsageError(problem);
    taken.push_back({"the -S file", options.listingFile});
  }
  if (!options.mapFile.empty()) {
    const std::string problem = zub::cli::CheckOutputPath("--map", options.mapFile, taken);
    if (!problem.empty()) return UsageError(problem);
  }
  if (const std::string problem = PrepareOutputFolder(settings.outputDir); !problem.empty())
    return InputError(problem);
  // All outputs of the run are renamed into place together, once every one
  // was written: a failure replaces none.
  zub::OutputBatch outputs;
  int listing = -1, map = -1;
  std::string cause;
  if (!options.listingFile.empty() && (listing = outputs.Open(options.listingFile, {}, cause)) < 0)
    return InputError("cannot write the listing to " + options.listingFile + " (" + cause + ")");
  if (!options.mapFile.empty() && (map = outputs.Open(options.mapFile, {}, cause)) < 0)
    return InputError("cannot write the map to " + options.mapFile + " (" + cause + ")");

  zub::cli::ConsoleLog log(options.quiet);
  zub::Compiler compiler(log);
  const bool written = compiler.Compile(modules, settings, input.items, &outputs);
  if (outputs.failed()) return kExitFailed;  // the message is in the log; nothing is replaced

  // The listing of a program that did not assemble helps to see why; the
  // map belongs to the executables just written, so when none were, the old
  // map stays with the old executables.
  if (listing >= 0 && compiler.translated() && !outputs.Write(listing, compiler.asmListing(), cause)) {
    std::cerr << "zubc: "
              << zub::ShowControls("cannot write the listing to " + options.listingFile + " (" + cause + ")")
              << "\n";
    return kExitFailed;
  }
  if (map >= 0 && written && !outputs.Write(map, zub::WriteSourceMap(compiler.sourceMap()), cause)) {
    std::cerr << "zubc: "
              << zub::ShowControls("cannot write the map to " + options.mapFile + " (" + cause + ")") << "\n";
    return kExitFailed;
  }
  std::string failedPath;
  if (!outputs.Commit(&log, failedPath, cause)) {
    std::cerr << "zubc: " << zub::ShowControls("cannot write " + failedPath + " (" + cause + ")") << "\n";
    return kExitFailed;
  }
  return written ? kExitOk : kExitFailed;
}
