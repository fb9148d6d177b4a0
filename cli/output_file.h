// The files a zubc run reads and writes, checked before anything is
// compiled: no output may be anything but a file, and none may name an
// input of the run or another of its outputs.
#pragma once

#include <string>
#include <vector>

namespace zub::cli {

// A file of the run: what it is in messages ("the module", "the
// executable", "the -S file"), and its path.
struct RunFile {
  std::string what;
  std::string path;
};

// Why `path` may not be the output named `label` ("-S", "--map", "the
// executable") of a run that already reads or writes `taken`: it exists and
// is not a file, or it is one of them. Empty when it may.
std::string CheckOutputPath(const std::string& label, const std::string& path,
                            const std::vector<RunFile>& taken);

}  // namespace zub::cli
