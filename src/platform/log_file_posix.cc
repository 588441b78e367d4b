// The log file on POSIX systems: opened and written without blocking.
#include "platform/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

std::FILE* open_log_file(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  std::FILE* file = fdopen(fd, "a");
  if (file == nullptr) {
    int error = errno;
    close(fd);
    errno = error;
  }
  return file;
}
