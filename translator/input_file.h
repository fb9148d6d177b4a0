// Reading an input file (module, project, picture, program, map) whole and
// safely. Only a regular file is read: a pipe, a device or a socket could
// block for ever or never end, so it is refused from its status, before it
// is opened, and the file that is opened is checked again (it is opened
// without waiting, so a pipe put in its place cannot block).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace zub {

enum class InputProblem {
  kNone,
  kMissing,     // no such file
  kFolder,      // a folder
  kNotRegular,  // a pipe, a device or a socket (`kind` says which)
  kUnreadable,  // it cannot be opened or read (`cause` says why)
  kTooLarge,    // longer than the limit
};

struct InputFile {
  std::string bytes;
  InputProblem problem = InputProblem::kNone;
  std::string kind;     // for kNotRegular: "a named pipe", "a character device", ...
  std::string cause;    // for kUnreadable: the system's reason
  bool opened = false;  // for kUnreadable: it was opened, and reading failed
  bool ok() const { return problem == InputProblem::kNone; }
};

// The bytes of the regular file at `path`, at most `limit` of them: a
// longer file is kTooLarge, or with `startOnly` its first `limit` bytes.
InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit, bool startOnly = false);

// The kind of file `path` is when it exists and is neither a regular file
// nor a folder ("a named pipe", "a character device", "a block device",
// "a socket"); empty otherwise. Links are followed.
std::string SpecialFileKind(const std::filesystem::path& path);

// "is a named pipe, not a file": the words used for kNotRegular in
// messages.
std::string NotRegularText(const std::string& kind);

}  // namespace zub
