// link_screen_compare EXPECTED.png ACTUAL.png [--rows N] [--text X0,Y0,X1,Y1]...
// link_screen_compare --dark FILE.png X0,Y0,X1,Y1
//
// Compares the shapes on two calculator screens of the same size: every
// dark pixel of one, outside the text boxes, must have a dark pixel of the
// other at most one pixel away; inside each text box both must have text
// (the operating systems' fonts differ, so text is compared by place, not
// by pixel). --rows N compares only the top N rows (the bottom ones may hold
// the operating system's status line). Prints what differs; exit status 0
// when the screens agree, 1 when not, 2 for bad arguments or files.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "send/screen_png.h"

namespace {

struct Box {
  int x0, y0, x1, y1;
  bool holds(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

bool DarkNear(const zub::link::Screenshot& s, int x, int y) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx, ny = y + dy;
      if (nx >= 0 && ny >= 0 && nx < s.width && ny < s.height && s.isDark(nx, ny)) return true;
    }
  return false;
}

int DarkIn(const zub::link::Screenshot& s, const Box& b) {
  int n = 0;
  for (int y = b.y0; y <= b.y1 && y < s.height; ++y)
    for (int x = b.x0; x <= b.x1 && x < s.width; ++x) n += s.isDark(x, y);
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  // Whether the box holds a dark pixel (exit 0) or none (1).
  if (argc == 4 && std::string(argv[1]) == "--dark") {
    zub::link::Screenshot s;
    std::string error;
    Box box{};
    if (!zub::link::ReadScreenPng(argv[2], s, error) ||
        std::sscanf(argv[3], "%d,%d,%d,%d", &box.x0, &box.y0, &box.x1, &box.y1) != 4)
      return 2;
    return DarkIn(s, box) > 0 ? 0 : 1;
  }
  if (argc < 3) {
    std::cerr << "usage: link_screen_compare EXPECTED.png ACTUAL.png [--rows N] [--text X0,Y0,X1,Y1]...\n";
    return 2;
  }
  zub::link::Screenshot a, b;
  std::string error;
  if (!zub::link::ReadScreenPng(argv[1], a, error) || !zub::link::ReadScreenPng(argv[2], b, error)) {
    std::cerr << error << "\n";
    return 2;
  }
  int rows = a.height;
  std::vector<Box> texts;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string opt = argv[i];
    if (opt == "--rows") {
      rows = std::atoi(argv[i + 1]);
    } else if (opt == "--text") {
      Box box{};
      if (std::sscanf(argv[i + 1], "%d,%d,%d,%d", &box.x0, &box.y0, &box.x1, &box.y1) != 4) return 2;
      texts.push_back(box);
    } else {
      return 2;
    }
  }
  if (a.width != b.width || a.height != b.height) {
    std::cout << "sizes differ: " << a.width << "x" << a.height << " and " << b.width << "x" << b.height
              << "\n";
    return 1;
  }
  int differences = 0;
  for (int y = 0; y < rows && y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      bool inText = false;
      for (const auto& t : texts) inText = inText || t.holds(x, y);
      if (inText) continue;
      const char* which = nullptr;
      if (a.isDark(x, y) && !DarkNear(b, x, y)) which = "only in the first";
      if (b.isDark(x, y) && !DarkNear(a, x, y)) which = "only in the second";
      if (which && ++differences <= 10) std::cout << "dark pixel " << x << "," << y << " " << which << "\n";
    }
  for (const auto& t : texts) {
    const int inA = DarkIn(a, t), inB = DarkIn(b, t);
    if (inA == 0 || inB == 0) {
      std::cout << "text box " << t.x0 << "," << t.y0 << "," << t.x1 << "," << t.y1 << ": " << inA << " and "
                << inB << " dark pixels\n";
      ++differences;
    }
  }
  if (differences) {
    std::cout << differences << " differences\n";
    return 1;
  }
  std::cout << "screens agree\n";
  return 0;
}
