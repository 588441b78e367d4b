// A buffered text-file writer that ends every line in CR LF, as the report file's lines end.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/descriptor_io_all.h"

// Where a writer's bytes go when its buffer is flushed: a file, or a string in memory. The one
// seam of the writer, so that tests and the report's write-out can stand in for the file.
struct TextSink {
  virtual ~TextSink() = default;
  // Takes all `size` bytes at `data`; false when they could not all be taken, after which the
  // writer gives it no more. May throw std::bad_alloc, having taken none of them.
  virtual bool take(const char* data, std::size_t size) = 0;
};

struct TextWriter {
  std::unique_ptr<TextSink> sink;
  bool failed = false;  // the sink failed; nothing more is written
  // Left uninitialised: only the bytes [0, used) are ever read, and each was written first.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;  // the size of `buffer`
  std::size_t used = 0;
};

// A writer on `sink`, with a buffer of `buffer_bytes` (at least kLargestReservation).
TextWriter text_writer_to(std::unique_ptr<TextSink> sink, std::size_t buffer_bytes);
// A writer on an open file descriptor, handing its bytes to `write_bytes`.
TextWriter text_writer_for_fd(int fd, DescriptorWrite write_bytes);
// A writer that appends everything it writes to `capture`, which must outlive it, with a buffer
// of `buffer_bytes`.
TextWriter text_writer_for_string(std::string& capture, std::size_t buffer_bytes = 64 * 1024);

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
// there but nothing put in it reaches the sink.
char* reserve_bytes(TextWriter& writer, std::size_t size);
// Takes the bytes from the place reserve_bytes gave up to `end` into the buffer.
void commit_bytes(TextWriter& writer, const char* end);
// Writes `size` bytes of finished text, whose lines already end in CR LF, after what is
// buffered; a large block goes to the sink without a copy.
void put_finished_bytes(TextWriter& writer, const char* data, std::size_t size);
// Hands every buffered byte to the sink. Returns false if any write so far has failed.
bool flush_text(TextWriter& writer);
