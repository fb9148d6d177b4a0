#include "translator/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zub {

namespace {

std::string KindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return "a named pipe";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

InputFile Failed(InputProblem problem, std::string detail = {}) {
  InputFile file;
  file.problem = problem;
  if (problem == InputProblem::kNotRegular) file.kind = std::move(detail);
  if (problem == InputProblem::kUnreadable) file.cause = std::move(detail);
  return file;
}

}  // namespace

std::string SpecialFileKind(const std::filesystem::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) return {};
  return KindOf(info.st_mode);
}

std::string NotRegularText(const std::string& kind) {
  return "is " + kind + ", not a file";
}

InputFile ReadInputFile(const std::filesystem::path& path, std::size_t limit, bool startOnly) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return errno == ENOENT || errno == ENOTDIR ? Failed(InputProblem::kMissing)
                                               : Failed(InputProblem::kUnreadable, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Failed(InputProblem::kFolder);
  if (!S_ISREG(info.st_mode)) return Failed(InputProblem::kNotRegular, KindOf(info.st_mode));
  // Opened without waiting: when something else took the file's place
  // since, the open cannot block on it, and fstat tells.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(InputProblem::kUnreadable, std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { close(fd); }
  } closer{fd};
  if (fstat(fd, &info) != 0) return Failed(InputProblem::kUnreadable, std::strerror(errno));
  if (S_ISDIR(info.st_mode)) return Failed(InputProblem::kFolder);
  if (!S_ISREG(info.st_mode)) return Failed(InputProblem::kNotRegular, KindOf(info.st_mode));
  InputFile file;
  // One byte more than the limit tells a file that is too long without
  // reading all of it; the file may grow while it is read.
  const std::size_t want = limit + 1;
  file.bytes.resize(std::min<std::size_t>(want, static_cast<std::size_t>(info.st_size) + 1));
  std::size_t done = 0;
  for (;;) {
    if (done == file.bytes.size()) {
      if (done >= want) break;
      file.bytes.resize(std::min(want, done * 2 + 65536));
    }
    const ssize_t n = read(fd, file.bytes.data() + done, file.bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      InputFile failed = Failed(InputProblem::kUnreadable, std::strerror(errno));
      failed.opened = true;
      return failed;
    }
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  file.bytes.resize(done);
  if (done > limit && startOnly) {
    file.bytes.resize(limit);
  } else if (done > limit) {
    file.bytes.clear();
    file.problem = InputProblem::kTooLarge;
  }
  return file;
}

}  // namespace zub
