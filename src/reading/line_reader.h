// The project file's line reader, with the text-file rules done here rather than by the C
// library: every carriage return is dropped, a byte 26 (Ctrl-Z) ends the data, and a line is
// delivered in pieces of at most 254 bytes.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// The byte that ends a file's data wherever it stands (Ctrl-Z).
constexpr char kEndOfData = 26;

struct LineReader {
  int fd = -1;
  // The system call that fetches bytes; a seam for tests that make reading fail.
  ssize_t (*read_bytes)(int fd, void* data, std::size_t size) = nullptr;
  // Left uninitialised: zero-filling its 256 KiB touched 64 pages, more time than a small file
  // takes to read; now only the pages that bytes are read into are touched.
  std::unique_ptr<char[]> buffer;
  std::size_t capacity = 0;  // the bytes `buffer` holds
  // Where the bytes are read from: `buffer`, or the caller's bytes for a reader of a byte range.
  const char* bytes = nullptr;
  std::size_t begin = 0;  // next unread byte of `bytes`
  std::size_t end = 0;    // one past the last byte of `bytes`
  bool at_end = false;    // end of the file or a Ctrl-Z was met
  // Where the next carriage return and the next Ctrl-Z of `bytes` stand (`end` when there is
  // none), each searched for once until it is passed rather than on every line; kUnknown when
  // not searched yet.
  static constexpr std::size_t kUnknown = static_cast<std::size_t>(-1);
  std::size_t next_return = kUnknown;
  std::size_t next_end_of_data = kUnknown;
  // Set by a check run, which gives columns as an editor counts them: read_line appends the
  // position in the line at which each carriage return it drops stood.
  std::vector<std::size_t>* dropped_returns = nullptr;
};

enum class ReadStatus { line, end, error };

// A reader on an open file descriptor, read with read_descriptor in large blocks.
LineReader line_reader_for_fd(int fd);

// A reader of the `size` bytes at `data`, which must outlive it, as a file that holds just
// them: it never reads a descriptor.
LineReader line_reader_for_bytes(const char* data, std::size_t size);

// A reader for one line of keyboard input, read one byte at a time so that nothing behind the
// answer's line feed is taken: whoever reads the input next finds the rest of it.
LineReader line_reader_for_keyboard(int fd);

// Reads the next line into `line` (at least 255 bytes): at most 254 bytes, up to and including
// its line feed, zero-terminated. Reports `end` when nothing is left and `error` when the file
// cannot be read.
ReadStatus read_line(LineReader& reader, char* line);

// Reads one line of keyboard input, up to and including its line feed, and stores in `text` the
// line without its line feed, up to its first zero byte, without a length limit. Returns false
// when the input ends, or fails, before a single character.
bool read_answer(LineReader& reader, std::string& text);
