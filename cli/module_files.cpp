#include "cli/module_files.h"

#include "translator/input_file.h"

namespace zub::cli {

namespace {

std::string Megabytes(std::size_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

}  // namespace

std::string ReadModule(const std::string& path, std::size_t limit, std::string& error) {
  error.clear();
  InputFile file = ReadInputFile(path, limit);
  switch (file.problem) {
    case InputProblem::kNone:
      break;
    case InputProblem::kMissing:
      error = path + ": no such file";
      return {};
    case InputProblem::kFolder:
      error = path + ": is a folder, not a module file";
      return {};
    case InputProblem::kNotRegular:
      error = path + ": is " + file.kind + ", not a module file";
      return {};
    case InputProblem::kUnreadable:
      error = path + ": cannot be read (" + file.cause + ")";
      return {};
    case InputProblem::kTooLarge:
      error = path + ": is larger than " + Megabytes(limit) +
              ": no module of a program that fits a calculator is that long";
      return {};
  }
  if (file.bytes.find('\0') != std::string::npos) {
    error = path + ": is not a text file";
    return {};
  }
  return std::move(file.bytes);
}

}  // namespace zub::cli
