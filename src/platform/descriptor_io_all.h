// Writing every byte to a file descriptor, and reading a whole file from one: the loops around
// read_descriptor and write_descriptor that every writer and whole-file reader shares.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

// A read or write call as read_descriptor and write_descriptor make it; tests pass one that
// fails or stops short. Null stands for read_descriptor or write_descriptor.
using DescriptorRead = ssize_t (*)(int fd, void* data, std::size_t size);
using DescriptorWrite = ssize_t (*)(int fd, const void* data, std::size_t size);
// A write at an offset as write_descriptor_at makes it; null stands for write_descriptor_at.
using DescriptorWriteAt = ssize_t (*)(int fd, const void* data, std::size_t size,
                                      std::uint64_t offset);

// Writes all `size` bytes of `data` to `fd` through `write`, over as many calls as it takes,
// trying again after EINTR. False at the first call that fails or writes nothing, with errno as
// that call left it; the bytes before it have been written, and no call is made after it.
bool write_all(int fd, const void* data, std::size_t size, DescriptorWrite write = nullptr);

// Writes all `size` bytes of `data` at byte `offset` of `fd` through `write`, as write_all does,
// each call going on where the one before it stopped.
bool write_all_at(int fd, const void* data, std::size_t size, std::uint64_t offset,
                  DescriptorWriteAt write = nullptr);

// How a whole-file read ended.
enum class WholeRead {
  whole,      // every byte up to the end of the file is in the text
  too_large,  // the file holds more than the bound
  error,      // a read failed, with errno set
};

// Appends all of `fd` to `text` through `read`, trying again after EINTR. With `most_bytes` not
// negative, a file whose size says it holds more is not read at all, and a file that grows, or
// tells no size, is read no more than one byte past the bound.
WholeRead read_all(int fd, std::string& text, std::int64_t most_bytes = -1,
                   DescriptorRead read = nullptr);
