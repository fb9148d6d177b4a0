// The calculator's screen as a PNG file.
#pragma once

#include <string>

#include "send/calculator.h"

namespace zub::link {

// An 8-bit gray image, black where the screen is dark, white elsewhere,
// one image pixel a screen pixel. Written to a new file beside `path` and
// renamed over it: `path` is replaced by a complete image or not at all.
bool WriteScreenPng(const std::string& path, const Screenshot& screen, std::string& error);

// A gray or colour PNG back as a screenshot (dark: luminance below half);
// false with a reason when it cannot be read.
bool ReadScreenPng(const std::string& path, Screenshot& out, std::string& error);

}  // namespace zub::link
