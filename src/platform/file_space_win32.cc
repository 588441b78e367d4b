// Sizing a file on Windows: the C runtime's _chsize_s sets its end (SetEndOfFile), which
// allocates its clusters, so a full disk shows at once.
#include "platform/file_space.h"

#include <io.h>

#include <cerrno>

FileSpace reserve_file_space(int fd, std::uint64_t size) {
  errno_t error = ::_chsize_s(fd, static_cast<__int64>(size));
  if (error == 0) return FileSpace::reserved;
  errno = error;
  return FileSpace::failed;
}
