// File descriptor I/O on Windows, through the C runtime's descriptors in binary mode.
#include "platform/descriptor_io.h"

#include <fcntl.h>
#include <io.h>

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

// The name is taken in the system's code page, as a narrow file stream takes it.
int open_descriptor_for_reading(const std::string& path) {
  return ::_open(path.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
}

bool close_descriptor(int fd) { return ::_close(fd) == 0; }

std::int64_t descriptor_size(int fd) { return ::_filelengthi64(fd); }
