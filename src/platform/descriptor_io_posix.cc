// File descriptor I/O on POSIX.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// Thin wrappers over the system calls; only the open retries after EINTR, so whoever reads or
// writes must loop.
ssize_t read_descriptor(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

ssize_t write_descriptor(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

ssize_t write_descriptor_at(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

int open_descriptor_for_reading(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Not retried after EINTR: Linux has already released the descriptor, and a second close could hit
// one newly opened by another thread.
bool close_descriptor(int fd) { return ::close(fd) == 0; }

std::int64_t descriptor_size(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return -1;
  return static_cast<std::int64_t>(status.st_size);
}
