// The project properties that a compilation reads.
#pragma once

#include <string>

namespace zub {

struct ProjectSettings {
  std::string name = "myprojct";  // on-calculator variable name
  std::string comment = "Made with ZUB";
  bool ti89 = true;             // write NAME.89z
  bool ti92p = true;            // write NAME.9xz
  std::string outputDir = ".";  // folder that receives the executables
};

}  // namespace zub
