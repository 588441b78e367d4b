// A buffered text-file writer that ends every line in CR LF, as the report file's lines end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct TextWriter {
  int fd = -1;
  // The system call that takes the bytes; a seam for tests that make writes fail.
  ssize_t (*write_bytes)(int fd, const void* data, std::size_t size) = nullptr;
  std::string* capture = nullptr;  // when set, flushed bytes go here instead of to `fd`
  bool keeps_all = false;          // when set, the buffer grows and holds every byte written
  bool failed = false;             // a write has failed; nothing more is written
  // Left uninitialised: only the bytes [0, used) are ever read, and each was written first.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;  // the size of `buffer`
  std::size_t used = 0;
  std::uint64_t handed_over = 0;  // bytes `write_bytes` has taken so far
  // Told `handed_over` after each write that took bytes; a seam for the driver, which has them
  // sent on to the disk early. Empty: no one is told.
  void (*after_write)(void* listener, std::uint64_t handed_over) = nullptr;
  void* listener = nullptr;  // what `after_write` is given
};

// A writer on an open file descriptor, handing its bytes to `write_bytes`.
TextWriter text_writer_for_fd(int fd,
                              ssize_t (*write_bytes)(int fd, const void* data, std::size_t size));
// A writer that collects everything it writes in `capture`.
TextWriter text_writer_for_string(std::string& capture);
// A writer that keeps everything it writes in its own buffer, which grows from `initial_size`
// bytes as needed: the bytes are buffer[0, used), and resetting `used` to 0 starts it afresh.
// When it cannot grow, the write throws std::bad_alloc and the writer keeps its buffer and what
// it had taken before, fit to be written into again.
TextWriter text_writer_in_memory(std::size_t initial_size);

// Writes `text`, turning every line feed into a carriage return and a line feed.
void put_text(TextWriter& writer, std::string_view text);
// Writes the printf-style `format` with its arguments through put_text. The format is always
// one of the program's own constants, never text from a file.
void put_format(TextWriter& writer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The most bytes one reserve_bytes may ask for.
inline constexpr std::size_t kLargestReservation = 4096;

// A place for up to `size` (at most kLargestReservation) bytes of finished text, whose lines
// already end in CR LF, at the end of the buffer, which is first flushed when too full. The text
// counts as written once commit_bytes is given its end. After a failed write the place is still
// there but nothing put in it reaches the file.
char* reserve_bytes(TextWriter& writer, std::size_t size);
// Takes the bytes from the place reserve_bytes gave up to `end` into the buffer.
void commit_bytes(TextWriter& writer, const char* end);
// Writes `size` bytes of finished text, whose lines already end in CR LF, after what is
// buffered; a large block goes to the file without a copy.
void put_finished_bytes(TextWriter& writer, const char* data, std::size_t size);
// Hands every buffered byte to the file. Returns false if any write so far has failed.
bool flush_text(TextWriter& writer);
