// The report's write-out on Linux: sync_file_range starts the write-out of a range of pages and
// returns without waiting for it.
#include <fcntl.h>

#include "platform/range_writeout.h"

namespace {

bool start_range_writeout(int fd, std::uint64_t from, std::uint64_t length) {
  return ::sync_file_range(fd, static_cast<off64_t>(from), static_cast<off64_t>(length),
                           SYNC_FILE_RANGE_WRITE) == 0;
}

}  // namespace

StartWriteout system_writeout() { return start_range_writeout; }
