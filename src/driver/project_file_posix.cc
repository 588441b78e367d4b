// Project file opening on POSIX.
#include "driver/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "driver/file_names.h"

namespace {

int open_for_reading(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool is_directory(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
}

// Opens `path` as a file to read; a directory does not count. Sets errno to EISDIR for one.
int open_file(const std::string& path) {
  int fd = open_for_reading(path);
  if (fd >= 0 && is_directory(fd)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<ProjectFile> open_project_file(const std::string& typed_name,
                                             const std::string& folder) {
  if (typed_name.empty()) return std::nullopt;
  ProjectFile file{-1, folder + upper_case_ascii(typed_name)};
  file.fd = open_file(file.opened_path);
  // Only when no file stands at the upper-cased path does the name as typed get its turn.
  bool no_file = errno == ENOENT || errno == ENOTDIR || errno == EISDIR;
  if (file.fd < 0 && no_file && file.opened_path != folder + typed_name) {
    file.opened_path = folder + typed_name;
    file.fd = open_file(file.opened_path);
  }
  if (file.fd < 0) return std::nullopt;
  return file;
}

bool names_open_file(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
