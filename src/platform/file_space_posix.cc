// Sizing a file on a POSIX system other than Linux: ftruncate sets its length, and the blocks
// come as its parts are written.
#include "platform/file_space.h"

#include <unistd.h>

#include <cerrno>

FileSpace reserve_file_space(int fd, std::uint64_t size) {
  int result;
  do {
    result = ::ftruncate(fd, static_cast<off_t>(size));
  } while (result != 0 && errno == EINTR);
  if (result == 0) return FileSpace::reserved;
  if (errno == EINVAL) return FileSpace::unsupported;
  return FileSpace::failed;
}
