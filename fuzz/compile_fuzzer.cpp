// Fuzz target for the whole compilation: any bytes, split at NUL bytes into
// modules, must compile or fail with messages, never crash or hang.
//
// Built with clang and -fsanitize=fuzzer it is a libFuzzer target; built
// without it, the main() below replays the files named on the command line
// (or every file of the folders named there).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "translator/compiler.h"
#include "translator/message_log.h"
#include "translator/module_source.h"

namespace {

class NullLog : public zub::MessageLog {
 public:
  void clear() override {}
  void add(const zub::Message&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  zub::TextModules modules;
  std::size_t start = 0;
  int index = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    modules.add("fuzz" + std::to_string(index++) + ".zub", input.substr(start, end - start));
    start = end + 1;
  }
  zub::ProjectSettings settings;
  settings.ti89 = settings.ti92p = false;  // translate and assemble, write nothing
  NullLog log;
  zub::Compiler compiler(log);
  compiler.Compile(modules, settings);
  return 0;
}

#ifndef ZUB_LIBFUZZER
static int Replay(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string data = text.str();
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  return 1;
}

int main(int argc, char** argv) {
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) count += Replay(entry.path());
    } else {
      count += Replay(path);
    }
  }
  std::cout << "replayed " << count << " input(s)\n";
  return 0;
}
#endif
