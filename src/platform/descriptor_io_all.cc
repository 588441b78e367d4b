// The write-all and read-all loops, the same on every platform over its descriptor calls.
#include "platform/descriptor_io_all.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/descriptor_io.h"

namespace {

// Loops over single descriptor calls until a buffer is written out, or a file is read to its end
// or past a bound. One call may move fewer bytes than asked, so each loop advances by the count
// returned and repeats a call that EINTR interrupted.
constexpr std::size_t kReadBlock = 16 * 1024;

}  // namespace

bool write_all(int fd, const void* data, std::size_t size, DescriptorWrite write) {
  if (write == nullptr) write = write_descriptor;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    // Zero counts as failure too: `size` would not shrink, and the loop might never end.
    if (written <= 0) return false;
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool write_all_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                  DescriptorWriteAt write) {
  if (write == nullptr) write = write_descriptor_at;
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = write(fd, next, size, offset);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    next += written;
    offset += static_cast<std::uint64_t>(written);
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

WholeRead read_all(int fd, std::string& text, std::int64_t most_bytes, DescriptorRead read) {
  if (read == nullptr) read = read_descriptor;
  std::int64_t size = descriptor_size(fd);
  // An unknown size (-1) passes this test and the next; the bound is then enforced while reading.
  if (most_bytes >= 0 && size > most_bytes) return WholeRead::too_large;
  if (size > 0) text.reserve(text.size() + static_cast<std::size_t>(size));
  // With a bound, reading stops one byte past it: enough to know the file is too large.
  std::size_t left = most_bytes >= 0 ? static_cast<std::size_t>(most_bytes) + 1 : SIZE_MAX;
  char block[kReadBlock];
  for (;;) {
    ssize_t got = read(fd, block, std::min(sizeof block, left));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return WholeRead::error;
    if (got == 0) return WholeRead::whole;
    text.append(block, static_cast<std::size_t>(got));
    left -= static_cast<std::size_t>(got);
    // With a bound of 10, `left` starts at 11: a 10-byte file leaves 1 and the next read returns
    // 0, so it is whole; an 11th byte ends here, already appended to `text`.
    if (left == 0) return WholeRead::too_large;
  }
}
