// The windows: reading ahead, and the cuts at which the line reader, started afresh, goes on
// exactly as it would have reading on.
#include "parallel/read_window.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "analysis/statement_classifier.h"
#include "reading/line_reader.h"

namespace {

// Where the window's first `size` bytes may be cut so that the reader, started afresh behind the
// cut, delivers the lines it would have delivered reading on: behind the last line feed, or
// behind the last whole 254-byte piece of a line that goes on past them. 0 when there is no such
// place yet.
std::size_t cut_within(const Window& window, std::size_t size) {
  if (window.file_ended && size == window.size) return size;
  std::size_t feed = std::string_view(window.bytes.bytes.get(), size).rfind('\n');
  std::size_t cut = feed == std::string_view::npos ? 0 : feed + 1;
  // The rest holds no line feed: the reader itself tells where its pieces end.
  LineReader rest = line_reader_for_bytes(window.bytes.bytes.get() + cut, size - cut);
  char line[kLineBufferSize];
  for (std::size_t start = cut;;) {
    if (read_line(rest, line) == ReadStatus::end) return size;  // nothing but returns
    if (rest.begin == rest.end) return cut;  // this piece may go on in the bytes not read yet
    cut = start + rest.begin;
  }
}

}  // namespace

void make_room(ByteBuffer& buffer, std::size_t capacity, std::size_t keep) {
  if (buffer.capacity >= capacity) return;
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  if (keep > 0) std::memcpy(grown.get(), buffer.bytes.get(), keep);
  buffer.bytes = std::move(grown);
  buffer.capacity = capacity;
}

bool fill_window(int fd, ReadBytes read, Window& window, std::size_t target) {
  make_room(window.bytes, target, window.size);
  while (!window.file_ended && window.size < target) {
    char* fresh = window.bytes.bytes.get() + window.size;
    ssize_t got = read(fd, fresh, target - window.size);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) {
      window.file_ended = true;
      break;
    }
    const void* stop = std::memchr(fresh, kEndOfData, static_cast<std::size_t>(got));
    if (stop != nullptr) {
      window.size += static_cast<std::size_t>(static_cast<const char*>(stop) - fresh);
      window.file_ended = true;
      break;
    }
    window.size += static_cast<std::size_t>(got);
  }
  return true;
}

std::size_t window_cut(const Window& window, std::size_t window_bytes) {
  if (window.size > window_bytes) {
    if (std::size_t cut = cut_within(window, window_bytes); cut > 0) return cut;
  }
  return cut_within(window, window.size);
}

void drop_returns(Window& window) {
  char* first = window.bytes.bytes.get();
  window.size = static_cast<std::size_t>(std::remove(first, first + window.size, '\r') - first);
}
