/*
 * Stages each output in a temporary file created beside its target, writes and syncs it, and
 * renames all of them into place only in Commit, so a failed run leaves the earlier files as they
 * were. For each index, Open comes before Write, and Commit follows all the writes. failed_ is
 * shared across the batch: any failed Open or Write makes Commit refuse before it renames
 * anything. The destructor drops every temporary file that is still present.
 */
#include "assembler/output_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "translator/input_file.h"

namespace zub {

namespace fs = std::filesystem;

std::string OutputPathProblem(const fs::path& path) {
  std::error_code ec;
  // An is_directory error, such as on a path that does not exist, counts as false, so a new path
  // passes this check.
  if (fs::is_directory(path, ec)) return "is a folder, not a file";
  if (const std::string kind = SpecialFileKind(path); !kind.empty()) return "is " + kind + ", not a file";
  return {};
}

bool SameFile(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  // When both paths exist, equivalent compares the files themselves, so two different paths to one
  // file match.
  if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
  const fs::path left = fs::weakly_canonical(fs::absolute(a, ec), ec);
  const fs::path right = fs::weakly_canonical(fs::absolute(b, ec), ec);
  return left == right;
}

OutputBatch::~OutputBatch() {
  for (std::size_t i = 0; i < files_.size(); ++i) Drop(static_cast<int>(i));
}

int OutputBatch::Open(const fs::path& path, std::string done, std::string& cause) {
  File file;
  file.path = path;
  file.done = std::move(done);
  // A link is written through: the temporary file lies beside the file it
  // leads to, which the rename then replaces.
  std::error_code ec;
  file.target = path.string();
  // canonical resolves the whole chain of links. If it fails, the path itself stays the target,
  // and the rename will replace the link.
  if (fs::is_symlink(path, ec)) {
    const fs::path resolved = fs::canonical(path, ec);
    if (!ec) file.target = resolved.string();
  }
  // mkstemp replaces the six X's in place, which is why temp has to be a writable copy: "out.89z"
  // gets "out.89z.tmp-" followed by six characters.
  std::string temp = file.target + ".tmp-XXXXXX";
  file.fd = mkstemp(temp.data());
  if (file.fd < 0) {
    cause = std::strerror(errno);
    failed_ = true;
    return -1;
  }
  file.temp = temp;
  // mkstemp makes the file private; the output is as readable as any file
  // the user creates.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(file.fd, 0666 & ~mask);
  files_.push_back(std::move(file));
  return static_cast<int>(files_.size() - 1);
}

bool OutputBatch::Write(int index, std::span<const std::uint8_t> bytes, std::string& cause) {
  File& file = files_.at(static_cast<std::size_t>(index));
  // A file that was already written or dropped has fd -1, so a second Write fails with EBADF.
  int failure = file.fd < 0 ? EBADF : 0;
  for (std::size_t done = 0; failure == 0 && done < bytes.size();) {
    const ssize_t n = write(file.fd, bytes.data() + done, bytes.size() - done);
    // An interrupted write is retried. A write that returns zero bytes counts as EIO, so the loop
    // cannot spin forever.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      failure = n < 0 ? errno : EIO;
    else
      done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && fsync(file.fd) != 0) failure = errno;
  // The first error wins: a close failure is reported only when the writes and the fsync
  // succeeded.
  if (file.fd >= 0 && close(file.fd) != 0 && failure == 0) failure = errno;
  file.fd = -1;
  if (failure != 0) {
    cause = std::strerror(failure);
    failed_ = true;
    return false;
  }
  file.written = true;
  return true;
}

bool OutputBatch::Write(int index, std::string_view text, std::string& cause) {
  return Write(index, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, cause);
}

bool OutputBatch::Stage(const fs::path& path, std::span<const std::uint8_t> bytes, std::string done,
                        std::string& cause) {
  const int index = Open(path, std::move(done), cause);
  return index >= 0 && Write(index, bytes, cause);
}

void OutputBatch::Drop(int index) {
  File& file = files_.at(static_cast<std::size_t>(index));
  if (file.fd >= 0) close(file.fd);
  file.fd = -1;
  if (!file.temp.empty()) unlink(file.temp.c_str());
  file.temp.clear();
  file.written = false;
}

bool OutputBatch::Commit(MessageLog* log, std::string& failedPath, std::string& cause) {
  if (failed_) {
    cause = "another output could not be written";
    return false;
  }
  for (std::size_t i = 0; i < files_.size(); ++i)
    if (!files_[i].written) Drop(static_cast<int>(i));
  for (File& file : files_) {
    if (file.temp.empty()) continue;
    // The rename replaces the target in one step on the same file system, which holds because the
    // temporary file lies beside its target.
    if (std::rename(file.temp.c_str(), file.target.c_str()) != 0) {
      failedPath = file.path.string();
      cause = std::strerror(errno);
      return false;
    }
    // Clearing temp marks the file as renamed, so the destructor's Drop does not unlink it.
    file.temp.clear();
    if (log && !file.done.empty()) log->info(file.done);
  }
  return true;
}

}  // namespace zub
