// zubc: the command-line compiler.
//
//   zubc [options] FILE.zub...
//
// Compiles the modules, in the given order, as one program and writes
// NAME.89z and NAME.9xz. Exit status: 0 when the executables were written,
// 1 when the compilation failed, 2 for a usage error or an unreadable input.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "translator/compiler.h"
#include "translator/message_log.h"
#include "translator/module_source.h"
#include "translator/project.h"

namespace {

constexpr const char* kUsage =
    "Usage: zubc [options] FILE.zub...\n"
    "Compiles ZUB-Basic modules into TI-89 (.89z) and TI-92 Plus (.9xz) executables.\n"
    "\n"
    "Options:\n"
    "  -o DIR           output folder (default: the current folder)\n"
    "  --name NAME      on-calculator name (default: myprojct)\n"
    "  --comment TEXT   comment stored in the program (default: \"Made with ZUB\")\n"
    "  --no-ti89        do not write the TI-89 file\n"
    "  --no-ti92p       do not write the TI-92 Plus file\n"
    "  -S FILE          also write the assembly listing to FILE\n"
    "  -q               quiet: print only warnings and errors\n"
    "  --help           show this help\n"
    "  --version        show the version\n"
    "\n"
    "Exit status: 0 executables written, 1 compilation failed, 2 usage error or unreadable input.\n";

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Progress on standard output, warnings and errors on standard error, each
// as soon as it is reported.
class ConsoleLog : public zub::MessageLog {
 public:
  explicit ConsoleLog(bool quiet) : quiet_(quiet) {}
  void clear() override {}
  void add(const zub::Message& message) override {
    if (message.severity == zub::Severity::Info) {
      if (!quiet_) std::cout << zub::FormatMessage(message) << '\n';
    } else {
      std::cout.flush();
      std::cerr << zub::FormatMessage(message) << '\n';
    }
  }
  void flush() override {
    std::cout.flush();
    std::cerr.flush();
  }

 private:
  bool quiet_;
};

struct Options {
  zub::ProjectSettings settings;
  std::vector<std::string> files;
  std::string listingFile;
  bool quiet = false;
};

int UsageError(const std::string& message) {
  std::cerr << "zubc: " << message << "\n"
            << "Try 'zubc --help'.\n";
  return kExitUsage;
}

// Reads a module file; an empty string in `error` means success.
std::string ReadModule(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    error = path + ": no such file";
    return {};
  }
  if (fs::is_directory(status)) {
    error = path + ": is a folder, not a module file";
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) {
    error = path + ": cannot be read";
    return {};
  }
  std::string content = text.str();
  if (content.find('\0') != std::string::npos) {
    error = path + ": is not a text file";
    return {};
  }
  return content;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::vector<std::string> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      std::cout << kUsage;
      return kExitOk;
    } else if (arg == "--version") {
      std::cout << "zubc " << ZUB_VERSION << "\n";
      return kExitOk;
    } else if (arg == "-o") {
      if (!value(options.settings.outputDir)) return UsageError("-o needs a folder");
    } else if (arg == "--name") {
      if (!value(options.settings.name)) return UsageError("--name needs a name");
    } else if (arg == "--comment") {
      if (!value(options.settings.comment)) return UsageError("--comment needs a text");
    } else if (arg == "--no-ti89") {
      options.settings.ti89 = false;
    } else if (arg == "--no-ti92p") {
      options.settings.ti92p = false;
    } else if (arg == "-S") {
      if (!value(options.listingFile)) return UsageError("-S needs a file name");
    } else if (arg == "-q") {
      options.quiet = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + arg);
    } else {
      options.files.push_back(arg);
    }
  }
  if (options.files.empty()) return UsageError("no input file");
  if (const std::string problem = zub::CheckProjectSettings(options.settings); !problem.empty())
    return UsageError(problem);
  if (!std::filesystem::is_directory(options.settings.outputDir))
    return UsageError("output folder " + options.settings.outputDir + " does not exist");

  zub::TextModules modules;
  for (const auto& file : options.files) {
    std::string error;
    std::string text = ReadModule(file, error);
    if (!error.empty()) {
      std::cerr << "zubc: " << error << "\n";
      return kExitUsage;
    }
    modules.add(file, std::move(text));
  }

  ConsoleLog log(options.quiet);
  zub::Compiler compiler(log);
  const bool written = compiler.Compile(modules, options.settings);

  if (!options.listingFile.empty() && compiler.translated()) {
    std::ofstream out(options.listingFile, std::ios::binary);
    out << compiler.asmListing();
    out.close();
    if (!out) {
      std::cerr << "zubc: cannot write the listing to " << options.listingFile << "\n";
      return kExitFailed;
    }
  }
  return written ? kExitOk : kExitFailed;
}
