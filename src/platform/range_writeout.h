// The system's request that starts writing a range of a file to its disk without waiting for it:
// sync_file_range on Linux; elsewhere there is none.
#pragma once

#include <cstdint>

// Starts writing bytes [from, from + length) of the file `fd` to its disk without waiting for
// them to get there. False when the system refuses, after which nothing more is asked.
using StartWriteout = bool (*)(int fd, std::uint64_t from, std::uint64_t length);

// The system's request for that, or null where it has none.
StartWriteout system_writeout();
