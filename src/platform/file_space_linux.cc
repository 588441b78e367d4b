// Sizing a file on Linux: fallocate reserves its blocks. A file written into reserved blocks is
// also renamed over an earlier one without ext4 first writing all its pages out, as it does for
// delayed ones. A file system without fallocate is left to the stream's writes, whose write-out
// keeps that rename short; a file merely truncated to its size would have neither.
#include <fcntl.h>

#include <cerrno>

#include "platform/file_space.h"

FileSpace reserve_file_space(int fd, std::uint64_t size) {
  if (size == 0) return FileSpace::reserved;
  int result;
  do {
    result = ::fallocate(fd, 0, 0, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return FileSpace::reserved;
  if (errno == EOPNOTSUPP || errno == ENOSYS) return FileSpace::unsupported;
  return FileSpace::failed;
}
