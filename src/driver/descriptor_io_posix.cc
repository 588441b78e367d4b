// File descriptor I/O on POSIX.
#include "driver/descriptor_io.h"

#include <unistd.h>

// Forwards straight to the POSIX calls without retrying, so callers handle EINTR and short counts
// themselves.
ssize_t read_descriptor(int fd, void* data, std::size_t size) { return ::read(fd, data, size); }

ssize_t write_descriptor(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

// On false, errno holds the cause.
bool close_descriptor(int fd) { return ::close(fd) == 0; }
