// Writes what the display shows as a PNG image, each calculator pixel a
// square of `scale` x `scale` image pixels, four gray levels.
#pragma once

#include <string>

#include "sim/screen.h"

namespace zub::sim {

// Image gray value of each display level (0 white to 3 black).
constexpr unsigned char kGrayValues[4] = {255, 170, 85, 0};

bool WritePng(const std::string& path, const Frame& frame, int scale, std::string& error);

}  // namespace zub::sim
