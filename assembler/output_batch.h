// The files one run writes (executables, listing, map, pictures), written
// all or none: each goes to a temporary file beside it, and only when every
// one was written in full are they renamed into place. An output that is a
// link to a file is written through: the file it leads to is replaced.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "translator/message_log.h"

namespace zub {

// Why `path` cannot take an output: it exists and is not a regular file (a
// folder, a device, a pipe, a socket). Empty when it can. Links are
// followed.
std::string OutputPathProblem(const std::filesystem::path& path);

// Whether two paths name the same file: the same file when both exist,
// else the same normalised absolute path.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

class OutputBatch {
 public:
  OutputBatch() = default;
  ~OutputBatch();  // removes the temporary files not renamed
  OutputBatch(const OutputBatch&) = delete;
  OutputBatch& operator=(const OutputBatch&) = delete;

  // Creates the temporary file for `path`; `done` is the line logged once
  // the file is in place (none when empty). The number of the file, or -1
  // with `cause` set (the system's reason) when it cannot be created.
  int Open(const std::filesystem::path& path, std::string done, std::string& cause);
  // Writes the whole content of file `index` and closes it. False, with
  // `cause` set, on any failure; the batch then commits nothing.
  bool Write(int index, std::span<const std::uint8_t> bytes, std::string& cause);
  bool Write(int index, std::string_view text, std::string& cause);
  // Opens and writes in one step.
  bool Stage(const std::filesystem::path& path, std::span<const std::uint8_t> bytes, std::string done,
             std::string& cause);
  // Drops file `index`: its temporary file is removed, its path left as
  // it was.
  void Drop(int index);

  // Whether a file could not be created or written.
  bool failed() const { return failed_; }
  // Renames every written file into place, in the order they were opened,
  // and logs their lines; files opened but not written are dropped.
  // Nothing is renamed when a file failed. False, with `failedPath` and
  // `cause` set, when a rename failed (the files before it are in place).
  bool Commit(MessageLog* log, std::string& failedPath, std::string& cause);

 private:
  struct File {
    std::filesystem::path path;  // as given
    std::string target;          // the file replaced: the path, or where its link leads
    std::string temp;            // empty once renamed or dropped
    std::string done;
    int fd = -1;
    bool written = false;
  };
  std::vector<File> files_;
  bool failed_ = false;
};

}  // namespace zub
