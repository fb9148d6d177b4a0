// zubsim: runs a compiled TI-89 / TI-92 Plus assembly program on the desktop
// and prints a transcript of what it draws.
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <tuple>
#include <utility>

#include "assembler/output_batch.h"
#include "sim/debug_session.h"
#include "sim/debugger.h"
#include "sim/display_mix.h"
#include "sim/loader.h"
#include "sim/machine.h"
#include "sim/options.h"
#include "sim/png_writer.h"
#include "sim/source_lines.h"
#include "sim/transcript.h"
#include "translator/input_file.h"
#include "zub_version.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;

// A file the run reads or writes, as messages name it.
struct RunFile {
  std::string what;  // "the program file itself", "the source map", ...
  std::string path;
};

// What is wrong with writing a picture to `path`: not a file, or a file the
// run reads or writes already. Empty when it can be written there.
std::string CheckPicturePath(const std::string& option, const std::string& path,
                             const std::vector<RunFile>& taken) {
  if (const std::string problem = zub::OutputPathProblem(path); !problem.empty())
    return option + " " + path + " " + problem;
  for (const RunFile& file : taken)
    if (zub::SameFile(path, file.path)) return option + " " + path + " names " + file.what;
  // Without a map the run does not know every file of the program: a file
  // that is there already is replaced only when it is a picture.
  constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
  if (const zub::InputFile old = zub::ReadInputFile(path, kPngSignature.size(), true);
      old.ok() && !old.bytes.empty() && old.bytes != kPngSignature)
    return option + " " + path + " is there already and is not a PNG image: only a picture is replaced";
  return "";
}

// The files of the run that no picture may replace: the program, the
// executable of the other model beside it, the source map and the modules
// it names (as zubc was given them, or from the map's folder).
std::vector<RunFile> TakenFiles(const std::string& program, const std::string& mapFile,
                                const std::optional<zub::SourceMap>& map) {
  namespace fs = std::filesystem;
  std::vector<RunFile> taken = {{"the program file itself", program}};
  for (const char* extension : {".89z", ".9xz"}) {
    const std::string other = fs::path(program).replace_extension(extension).string();
    if (other != program) taken.push_back({"the executable " + other, other});
  }
  if (!mapFile.empty()) taken.push_back({"the source map " + mapFile, mapFile});
  if (map)
    for (const auto& module : map->modules) {
      taken.push_back({"the module " + module, module});
      if (!mapFile.empty() && fs::path(module).is_relative())
        taken.push_back({"the module " + module, (fs::path(mapFile).parent_path() / module).string()});
    }
  return taken;
}

std::string JoinKeys(const std::vector<int>& keys) {
  std::string text;
  for (int k : keys) text += (text.empty() ? "" : ",") + std::to_string(k);
  return text;
}

int Run(const std::vector<std::string>& args) {
  using namespace zub::sim;
  Options options;
  options.fontDir = ZUBSIM_FONT_DIR;
  std::string error;
  if (!ParseOptions(args, options, error)) {
    std::cerr << "zubsim: " << error << "\n" << Usage();
    return kExitBadInput;
  }
  if (options.help) {
    std::cout << Usage();
    return 0;
  }
  if (options.version) {
    std::cout << "zubsim " << ZUB_VERSION << "\n";
    return 0;
  }
  std::vector<std::uint8_t> bytes;
  Executable program;
  if (!ReadExecutableFile(options.file, bytes, error) || !ParseExecutable(bytes, program, error)) {
    std::cerr << "zubsim: " << options.file << ": " << error << "\n";
    return kExitBadInput;
  }
  RunOptions run;
  std::error_code ec;
  std::string mapFile = options.mapFile;  // the map read, given or found beside the program
  // A map given by name must be the program's; one found beside the
  // program is left out, with a warning, when it is not.
  if (!options.mapFile.empty()) {
    zub::SourceMap map;
    if (!LoadSourceMap(options.mapFile, program.image, map, error)) {
      std::cerr << "zubsim: --map " << error << "\n";
      return kExitBadInput;
    }
    run.sourceMap = std::move(map);
  } else if (const std::string beside = MapBeside(options.file); std::filesystem::exists(beside, ec)) {
    mapFile = beside;
    zub::SourceMap map;
    if (LoadSourceMap(beside, program.image, map, error))
      run.sourceMap = std::move(map);
    else
      std::cerr << "zubsim: warning: " << error << ": faults are shown without their source line\n";
  }
  // The pictures: checked before the run, written after it, all or none.
  const std::string darkPng = options.planesPrefix.empty() ? "" : options.planesPrefix + "-dark.png";
  const std::string lightPng = options.planesPrefix.empty() ? "" : options.planesPrefix + "-light.png";
  std::vector<RunFile> taken = TakenFiles(options.file, mapFile, run.sourceMap);
  for (const auto& [option, path] : {std::pair{"--screen", options.screenPng}, std::pair{"--planes", darkPng},
                                     std::pair{"--planes", lightPng}}) {
    if (path.empty()) continue;
    if (const std::string problem = CheckPicturePath(option, path, taken); !problem.empty()) {
      std::cerr << "zubsim: " << problem << "\n";
      return kExitBadInput;
    }
    taken.push_back({std::string("the ") + option + " picture too", path});
  }
  if (options.traceLines && !run.sourceMap) {
    std::cerr << "zubsim: --trace-lines needs the program's source map: --map FILE, or "
              << MapBeside(options.file) << " written by zubc --map\n";
    return kExitBadInput;
  }
  if (options.debug && !run.sourceMap) {
    std::cerr << "zubsim: --debug needs the program's source map: --map FILE, or " << MapBeside(options.file)
              << " written by zubc --map\n";
    return kExitBadInput;
  }
  if (options.debug && options.traceLines) {
    std::cerr << "zubsim: --debug and --trace-lines cannot be used together\n";
    return kExitBadInput;
  }
  run.traceLines = options.traceLines;
  run.maxTraceLines = options.maxTraceLines;
  run.model = options.model.value_or(program.model);
  run.hardware = options.hardware;
  if (!CheckHoldsForModel(options.holds, run.model, error)) {
    std::cerr << "zubsim: " << error << "\n";
    return kExitBadInput;
  }
  run.keys = options.keys;
  run.holds = options.holds;
  run.maxSteps = options.maxSteps;
  run.fontDir = options.fontDir;
  std::cout << std::unitbuf;  // every transcript line out as it is made
  TranscriptLimit bounded(*std::cout.rdbuf(), options.maxTranscript);
  std::ostream transcript(&bounded);
  transcript << std::unitbuf;
  if (options.debug) {
    namespace fs = std::filesystem;
    std::vector<std::string> folders{fs::path(options.file).parent_path().string()};
    if (!options.mapFile.empty()) folders.push_back(fs::path(options.mapFile).parent_path().string());
    DebugSession session(
        [&](std::string& why) -> std::unique_ptr<Machine> {
          auto machine = std::make_unique<Machine>(run, transcript);
          if (!machine->ready(why) || !machine->load(program, why)) return nullptr;
          return machine;
        },
        folders, transcript);
    return session.run(std::cin, isatty(0) != 0);
  }
  Machine machine(run, transcript);
  if (!machine.ready(error)) {
    std::cerr << "zubsim: " << error << "\n";
    return kExitFailed;
  }
  if (!machine.load(program, error)) {
    std::cerr << "zubsim: " << options.file << ": " << error << "\n";
    return kExitBadInput;
  }
  const RunResult result = machine.run();
  std::cout << (result.returned ? "End: " : "Error: ") << result.message << std::endl;
  for (const std::string& line : FaultCallStack(machine)) std::cout << line << "\n";
  if (const auto unread = machine.keyboard().unreadKeys(); !unread.empty())
    std::cerr << "zubsim: keys given but never read: " << JoinKeys(unread) << "\n";
  // A compiled program restores the screen it found before it returns, so
  // the end shows nothing of it: the picture is the screen as the program
  // last waited for a key, or the end when it never waited.
  if (result.blocksLeft > 0)
    std::cerr << "zubsim: the program returned with " << result.blocksLeft << " heap block"
              << (result.blocksLeft == 1 ? "" : "s") << " (" << result.bytesLeft
              << " bytes) still allocated: the calculator loses that memory until it is reset\n";
  const auto& atKey = machine.displayAtLastKeyWait();
  const Frame shown = atKey ? *atKey : machine.display();
  zub::OutputBatch pictures;
  std::string cause;
  bool written = true;
  for (const auto& [path, frame, scale] :
       {std::tuple{options.screenPng, VisiblePart(shown, run.model), options.scale},
        std::tuple{darkPng, DarkPlaneOf(shown), 1}, std::tuple{lightPng, LightPlaneOf(shown), 1}}) {
    if (path.empty() || !written) continue;
    std::vector<std::uint8_t> bytes;
    if (!EncodePng(frame, scale, bytes)) {
      std::cerr << "zubsim: cannot make the PNG image for " << path << "\n";
      return kExitFailed;
    }
    if (!pictures.Stage(path, bytes, {}, cause)) {
      std::cerr << "zubsim: cannot write " << path << ": " << cause << "\n";
      written = false;
    }
  }
  std::string failedPath;
  if (written && !pictures.Commit(nullptr, failedPath, cause)) {
    std::cerr << "zubsim: cannot write " << failedPath << ": " << cause << "\n";
    written = false;
  }
  if (!written) return kExitFailed;
  return result.returned ? 0 : kExitFailed;
}

}  // namespace

int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
