// Reading, writing and closing the file descriptors the run works on: the project file, the
// keyboard and the report.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// Reads at most `size` bytes into `data`. Returns the number read, 0 at the end of the file, or
// -1 with errno set; it may return -1 with EINTR, after which the caller tries again.
ssize_t read_descriptor(int fd, void* data, std::size_t size);

// Writes at most `size` bytes of `data`. Returns the number written, or -1 with errno set; it
// may return -1 with EINTR, after which the caller tries again.
ssize_t write_descriptor(int fd, const void* data, std::size_t size);

// Writes at most `size` bytes of `data` at byte `offset` of the file, leaving the descriptor's
// own position alone, so that several threads may write one file at once. Returns the number
// written, or -1 with errno set; it may return -1 with EINTR, after which the caller tries again.
ssize_t write_descriptor_at(int fd, const void* data, std::size_t size, std::uint64_t offset);

// Opens the file at `path` for reading, in binary mode. Returns its descriptor, or -1 with errno
// set.
int open_descriptor_for_reading(const std::string& path);

// Closes `fd`. Returns false when the system reports an error, which for a file just written
// can mean that its last bytes were lost.
bool close_descriptor(int fd);

// The size in bytes of the file open at `fd`, or -1 when the system cannot tell.
std::int64_t descriptor_size(int fd);
