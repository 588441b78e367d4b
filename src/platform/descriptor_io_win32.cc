// File descriptor I/O on Windows, through the C runtime's descriptors in binary mode.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <climits>

namespace {

// The C runtime counts a transfer in an unsigned int.
unsigned int transfer_size(std::size_t size) {
  return size > INT_MAX ? static_cast<unsigned int>(INT_MAX) : static_cast<unsigned int>(size);
}

}  // namespace

ssize_t read_descriptor(int fd, void* data, std::size_t size) {
  return ::_read(fd, data, transfer_size(size));
}

ssize_t write_descriptor(int fd, const void* data, std::size_t size) {
  return ::_write(fd, data, transfer_size(size));
}

// A synchronous handle given an offset writes there and waits. Such a write also moves the
// handle's own position, which the report's writes, each giving its offset, never rely on.
ssize_t write_descriptor_at(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) {
    errno = EBADF;
    return -1;
  }
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD written = 0;
  if (!::WriteFile(handle, data, transfer_size(size), &written, &place)) {
    errno = ::GetLastError() == ERROR_DISK_FULL ? ENOSPC : EIO;
    return -1;
  }
  return static_cast<ssize_t>(written);
}

// The name is taken in the system's code page, as a narrow file stream takes it.
int open_descriptor_for_reading(const std::string& path) {
  return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool close_descriptor(int fd) { return ::_close(fd) == 0; }

std::int64_t descriptor_size(int fd) { return ::_filelengthi64(fd); }
