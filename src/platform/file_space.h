// Giving a file its final size before it is written, so that threads can write their parts of it
// at known offsets: the system reserves the blocks where it can, so a full disk shows before any
// byte is written.
#pragma once

#include <cstdint>

enum class FileSpace {
  reserved,     // the file has its size, and where the system can, its blocks
  unsupported,  // this file system cannot size a file so; nothing was changed
  failed,       // no room (a full disk, a file-size limit) or an error, with errno set
};

// Gives the empty file open at `fd` the size `size`.
FileSpace reserve_file_space(int fd, std::uint64_t size);

// A sizing call as reserve_file_space makes it; tests pass one that fails or cannot size.
using ReserveFileSpace = FileSpace (*)(int fd, std::uint64_t size);
