// Project file opening on POSIX.
#include "platform/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/file_names.h"

namespace {

enum class Found { file, nothing, directory, not_regular, refused };

struct Attempt {
  int fd = -1;
  Found found = Found::nothing;
};

Found kind_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return Found::refused;
  if (S_ISREG(status.st_mode)) return Found::file;
  return S_ISDIR(status.st_mode) ? Found::directory : Found::not_regular;
}

// A FIFO without a writer would hold a blocking open forever, so the open does not wait; the
// descriptor blocks again once it is known to be a regular file.
bool blocks_again(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  return flags != -1 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// True when `path` reaches its file through a process's descriptor table (/dev/stdin,
// /dev/fd/3, /proc/self/fd/0): what it opens is whatever that descriptor holds, possibly a
// regular file, but its folder is no place for a report. Follows the symbolic links of the
// path's last component and looks for a folder on the file system of /proc.
bool names_a_descriptor(const std::string& path) {
  struct stat proc {};
  if (::stat("/proc/self", &proc) != 0) return false;
  std::string current = path;
  for (int links = 0; links < 40; ++links) {
    std::string folder = folder_of(current);
    struct stat place {};
    if (::stat(folder.empty() ? "." : folder.c_str(), &place) == 0 && place.st_dev == proc.st_dev) {
      return true;
    }
    char target[PATH_MAX];
    ssize_t size = ::readlink(current.c_str(), target, sizeof target - 1);
    if (size <= 0) return false;
    std::string link(target, static_cast<std::size_t>(size));
    current = link.front() == '/' ? link : folder + link;
  }
  return false;
}

// Opens `path` for reading if it is a regular file; a device, a FIFO or a directory is closed
// again at once, before a byte of it is read.
Attempt open_regular_file(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return {-1, errno == ENOENT || errno == ENOTDIR ? Found::nothing : Found::refused};
  Found found = kind_of(fd);
  if (found == Found::file && names_a_descriptor(path)) found = Found::not_regular;
  if (found == Found::file && blocks_again(fd)) return {fd, found};
  int reason = errno;
  ::close(fd);
  // errno tells the reason, as for a file that does not open.
  if (found == Found::directory) reason = EISDIR;
  if (found == Found::not_regular) reason = ENXIO;
  errno = reason;
  return {-1, found == Found::file ? Found::refused : found};
}

}  // namespace

std::optional<ProjectFile> open_project_file(const std::string& typed_name,
                                             const std::string& folder,
                                             ProjectFileRefusal* refusal) {
  if (refusal != nullptr) *refusal = ProjectFileRefusal::not_found;
  if (typed_name.empty()) return std::nullopt;
  ProjectFile file{-1, folder + upper_case_ascii(typed_name)};
  Attempt upper = open_regular_file(file.opened_path);
  Attempt typed = upper;
  // Only when no file stands at the upper-cased path does the name as typed get its turn.
  if (upper.found != Found::file && upper.found != Found::refused &&
      file.opened_path != folder + typed_name) {
    file.opened_path = folder + typed_name;
    typed = open_regular_file(file.opened_path);
  }
  if (typed.found == Found::file) {
    file.fd = typed.fd;
    return file;
  }
  bool not_regular = upper.found == Found::not_regular || typed.found == Found::not_regular;
  if (refusal != nullptr && not_regular) *refusal = ProjectFileRefusal::not_regular;
  return std::nullopt;
}

bool project_file_exists(const std::string& typed_name, const std::string& folder) {
  return !found_project_file(typed_name, folder).empty();
}

std::string found_project_file(const std::string& typed_name, const std::string& folder) {
  if (typed_name.empty()) return {};
  struct stat status {};
  std::string upper = folder + upper_case_ascii(typed_name);
  if (::stat(upper.c_str(), &status) == 0) {
    if (S_ISREG(status.st_mode)) return upper;
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return {};  // refused, as the open would be: the name as typed gets no turn
  }
  std::string typed = folder + typed_name;
  bool found = typed != upper && ::stat(typed.c_str(), &status) == 0 && S_ISREG(status.st_mode);
  return found ? typed : std::string();
}

bool names_open_file(const std::string& path, int fd) {
  struct stat named {};
  struct stat open {};
  if (::stat(path.c_str(), &named) != 0 || ::fstat(fd, &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
