// Text-file reading.
#include "reading/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "analysis/statement_classifier.h"
#include "platform/descriptor_io.h"

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;
// A line fills the analysis's line buffer but for its terminator.
constexpr std::size_t kLongestLine = kLineBufferSize - 1;

// Refills an exhausted buffer. Returns false on a read error.
bool refill(LineReader& reader) {
  reader.begin = 0;
  reader.end = 0;
  reader.next_return = LineReader::kUnknown;
  reader.next_end_of_data = LineReader::kUnknown;
  for (;;) {
    ssize_t got = reader.read_bytes(reader.fd, reader.buffer.get(), reader.capacity);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) reader.at_end = true;
    reader.end = static_cast<std::size_t>(got);
    return true;
  }
}

enum class Step { more, line_done, end_of_data, error };

// Takes the next byte into `out`. Stops a line at a line feed; drops carriage returns.
Step take_byte(LineReader& reader, char* out, std::size_t& length) {
  if (reader.begin == reader.end) {
    if (reader.at_end) return Step::end_of_data;
    if (!refill(reader)) return Step::error;
    if (reader.at_end) return Step::end_of_data;
  }
  char byte = reader.bytes[reader.begin++];
  if (byte == '\r') return Step::more;
  if (byte == kEndOfData) {
    reader.at_end = true;
    reader.begin = reader.end;
    return Step::end_of_data;
  }
  out[length++] = byte;
  return byte == '\n' ? Step::line_done : Step::more;
}

LineReader line_reader_with_buffer(int fd, std::size_t capacity) {
  LineReader reader;
  reader.fd = fd;
  reader.read_bytes = read_descriptor;
  reader.buffer.reset(new char[capacity]);
  reader.capacity = capacity;
  reader.bytes = reader.buffer.get();
  return reader;
}

}  // namespace

LineReader line_reader_for_fd(int fd) { return line_reader_with_buffer(fd, kBlockSize); }

LineReader line_reader_for_keyboard(int fd) { return line_reader_with_buffer(fd, 1); }

LineReader line_reader_for_bytes(const char* data, std::size_t size) {
  LineReader reader;
  reader.bytes = data;
  reader.end = size;
  reader.at_end = true;
  return reader;
}

namespace {

// Where `byte` next stands at or after `begin`, or `end`, searched again only once passed.
std::size_t next_of(const LineReader& reader, char byte, std::size_t& known) {
  if (known == LineReader::kUnknown || known < reader.begin) {
    const char* from = reader.bytes + reader.begin;
    const void* hit = std::memchr(from, byte, reader.end - reader.begin);
    known = hit == nullptr
                ? reader.end
                : reader.begin + static_cast<std::size_t>(static_cast<const char*>(hit) - from);
  }
  return known;
}

// How many of the `window` bytes from `begin` a line can simply take over: up to and including
// a line feed, and not as far as a carriage return or a Ctrl-Z. Most files hold neither, so
// those two are searched for once per block, and each line costs one search for its feed.
std::size_t plain_prefix(LineReader& reader, std::size_t window) {
  std::size_t special = std::min(next_of(reader, '\r', reader.next_return),
                                 next_of(reader, kEndOfData, reader.next_end_of_data));
  std::size_t size = std::min(window, special - reader.begin);
  const char* data = reader.bytes + reader.begin;
  const void* feed = std::memchr(data, '\n', size);
  if (feed != nullptr) size = static_cast<std::size_t>(static_cast<const char*>(feed) - data) + 1;
  return size;
}

}  // namespace

ReadStatus read_line(LineReader& reader, char* line) {
  std::size_t length = 0;
  while (length < kLongestLine) {
    if (reader.begin == reader.end) {
      if (!reader.at_end && !refill(reader)) return ReadStatus::error;
      if (reader.begin == reader.end) break;
    }
    const char* data = reader.bytes + reader.begin;
    std::size_t window = std::min(reader.end - reader.begin, kLongestLine - length);
    std::size_t plain = plain_prefix(reader, window);
    std::memcpy(line + length, data, plain);
    length += plain;
    reader.begin += plain;
    if (plain > 0 && line[length - 1] == '\n') break;
    if (plain == window) continue;
    if (data[plain] == kEndOfData) {
      reader.at_end = true;
      reader.begin = reader.end;
      break;
    }
    ++reader.begin;  // a carriage return, dropped wherever it stands
    if (reader.dropped_returns != nullptr) reader.dropped_returns->push_back(length);
  }
  line[length] = '\0';
  return length == 0 ? ReadStatus::end : ReadStatus::line;
}

namespace {

// Reads the rest of the line into `text`. Returns false when the input ends, or fails, before a
// single character.
bool read_whole_answer(LineReader& reader, std::string& text) {
  char byte[2];
  for (;;) {
    std::size_t length = 0;
    Step step = take_byte(reader, byte, length);
    if (step == Step::end_of_data || step == Step::error) return !text.empty();
    if (step == Step::line_done) return true;
    text.append(byte, length);
  }
}

}  // namespace

bool read_answer(LineReader& reader, std::string& text) {
  text.clear();
  bool answered = read_whole_answer(reader, text);
  // A name is a zero-terminated text: whatever follows a zero byte is not part of it.
  std::size_t zero = text.find('\0');
  if (zero != std::string::npos) text.erase(zero);
  return answered;
}
