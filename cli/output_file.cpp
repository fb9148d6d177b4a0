#include "cli/output_file.h"

#include "assembler/output_batch.h"

namespace zub::cli {

std::string CheckOutputPath(const std::string& label, const std::string& path,
                            const std::vector<RunFile>& taken) {
  if (const std::string problem = OutputPathProblem(path); !problem.empty())
    return label + " " + path + ": " + problem;
  for (const RunFile& file : taken)
    if (SameFile(path, file.path)) {
      if (file.what == "the -S file") return label + " " + path + " is the -S file too";
      return label + " " + path + " would overwrite " + file.what + " " + file.path;
    }
  return {};
}

}  // namespace zub::cli
