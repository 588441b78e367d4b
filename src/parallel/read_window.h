// The windows of the analysis spread over threads: the bytes read from the project file ahead
// of the analysis, each window cut behind a line end, and cut again into chunks at line feeds.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>

// Bytes left uninitialised: only the bytes their holder counts as held are ever read, and each was
// written first, so room never used is never touched (a small file's run touches one page of a
// chunk's room, not all of them).
struct ByteBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
};

// Gives `buffer` room for at least `capacity` bytes, keeping its first `keep`. Throws
// std::bad_alloc.
void make_room(ByteBuffer& buffer, std::size_t capacity, std::size_t keep);

// The bytes read from the file and not analysed yet.
struct Window {
  ByteBuffer bytes;
  std::size_t size = 0;     // bytes held
  bool file_ended = false;  // the end of the file, or of its data, is among them
};

// Reads like read_descriptor: the run's own, or a test's.
using ReadBytes = ssize_t (*)(int fd, void* data, std::size_t size);

// Reads with `read` until `window` holds `target` bytes or the file's data ends; the data ends
// at a Ctrl-Z, and nothing behind it is read. Returns false on a read error.
bool fill_window(int fd, ReadBytes read, Window& window, std::size_t target);

// Where the window is cut for this round, so that the reader, started afresh behind the cut,
// delivers the lines it would have delivered reading on: within its first `window_bytes`, so
// that a window left over after one that ended early is taken in parts of the size its chunks
// now have and is not searched whole for every part, or further when no cut falls within them.
// 0 when the window holds no such place yet.
std::size_t window_cut(const Window& window, std::size_t window_bytes);

// Drops the window's carriage returns, which the reader drops wherever they stand. A line whose
// few bytes are spread over a long run of them then takes no more room than those bytes, so the
// window neither grows to hold the whole run nor is searched again for every block it grew by.
void drop_returns(Window& window);
