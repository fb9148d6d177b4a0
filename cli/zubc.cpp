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
#include "assembler/source_map.h"
#include "cli/command_line.h"
#include "cli/console_log.h"
#include "cli/module_files.h"
#include "library/image_import.h"
#include "cli/output_file.h"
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
  std::string projectFile;  // empty without one
  long modulesLine = 0;     // where the project file lists its modules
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

  // The listing and the map: checked, and their temporary files created,
  // before anything is compiled.
  zub::cli::OutputFile listing("listing");
  zub::cli::OutputFile map("map");
  std::vector<std::string> executables;
  for (const auto& path : zub::ExecutablePaths(settings)) executables.push_back(path.string());
  std::vector<std::string> inputs = input.modules;
  if (!input.projectFile.empty()) inputs.push_back(input.projectFile);
  if (!options.listingFile.empty()) {
    const std::string problem = zub::cli::CheckOutputPath("-S", options.listingFile, inputs, executables);
    if (!problem.empty()) return UsageError(problem);
  }
  if (!options.mapFile.empty()) {
    std::string problem = zub::cli::CheckOutputPath("--map", options.mapFile, inputs, executables);
    if (problem.empty() && !options.listingFile.empty() &&
        zub::cli::SameFile(options.mapFile, options.listingFile))
      problem = "--map " + options.mapFile + " is the -S file too";
    if (!problem.empty()) return UsageError(problem);
  }
  if (const std::string problem = PrepareOutputFolder(settings.outputDir); !problem.empty())
    return InputError(problem);
  if (!options.listingFile.empty() && !listing.Open(options.listingFile, error)) return InputError(error);
  if (!options.mapFile.empty() && !map.Open(options.mapFile, error)) return InputError(error);

  zub::cli::ConsoleLog log(options.quiet);
  zub::Compiler compiler(log);
  const bool written = compiler.Compile(modules, settings, input.items);

  if (!options.listingFile.empty() && compiler.translated() &&
      !listing.Commit(compiler.asmListing(), error)) {
    std::cerr << "zubc: " << zub::ShowControls(error) << "\n";
    return kExitFailed;
  }
  // The map belongs to the executables just written; when none were, the
  // old map stays with the old executables.
  if (!options.mapFile.empty() && written && !map.Commit(zub::WriteSourceMap(compiler.sourceMap()), error)) {
    std::cerr << "zubc: " << zub::ShowControls(error) << "\n";
    return kExitFailed;
  }
  return written ? kExitOk : kExitFailed;
}
