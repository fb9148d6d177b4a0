// Where zubsim and zubide read the calculator's fonts from when no folder is
// given: share/zub-basic/fonts relative to the program (installed, or in a
// build folder) when it holds all three fonts, else the folder of the
// system's bitmap fonts (Debian package xfonts-base), ZUBSIM_FONT_DIR.
#pragma once

#include <string>

namespace zub::sim {

std::string DefaultFontFolder();

}  // namespace zub::sim
