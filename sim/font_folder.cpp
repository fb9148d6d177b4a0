#include "sim/font_folder.h"

#include <filesystem>

#include "sim/screen.h"
#include "zub_paths.h"

namespace zub::sim {

namespace {

bool HoldsTheFonts(const std::filesystem::path& folder) {
  std::error_code ec;
  for (const CalcFont& font : kCalcFonts)
    if (!std::filesystem::is_regular_file(folder / font.file, ec)) return false;
  return true;
}

}  // namespace

std::string DefaultFontFolder() {
  std::error_code ec;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    const std::filesystem::path bin = program.parent_path();
    for (const char* data : {ZUB_DATA_FROM_BIN, ZUB_DATA_IN_BUILD}) {
      const std::filesystem::path fonts = (bin / data / "fonts").lexically_normal();
      if (HoldsTheFonts(fonts)) return fonts.string();
    }
  }
  return ZUBSIM_FONT_DIR;
}

}  // namespace zub::sim
