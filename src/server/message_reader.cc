// Message framing. A header block that cannot be read loses the step: the reader then passes
// over bytes to the next "Content-Length:" and carries on from there, so one bad message costs
// that message only.
#include "server/message_reader.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::size_t kLargestHeader = 64 * 1024;
constexpr std::string_view kLengthField = "Content-Length:";

// Fetches more bytes behind those in the buffer; false when there are no more.
bool fetch(MessageReader& reader) {
  if (reader.at_end) return false;
  if (reader.begin > 0 && reader.begin >= reader.buffer.size() / 2) {
    reader.buffer.erase(0, reader.begin);
    reader.begin = 0;
  }
  std::size_t old_size = reader.buffer.size();
  reader.buffer.resize(old_size + kChunk);
  for (;;) {
    ssize_t got = reader.read_bytes(reader.buffer.data() + old_size, kChunk);
    if (got < 0 && errno == EINTR) continue;
    reader.buffer.resize(old_size + (got > 0 ? static_cast<std::size_t>(got) : 0));
    if (got > 0) return true;
    reader.at_end = true;
    if (got < 0) reader.error = errno;
    return false;
  }
}

std::string_view unread(const MessageReader& reader) {
  return std::string_view(reader.buffer).substr(reader.begin);
}

bool same_letters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + 32) : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i];
    if (x != y) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Passes over bytes up to the next Content-Length field; false when the input ends first.
bool seek_next_header(MessageReader& reader) {
  for (;;) {
    std::size_t at = unread(reader).find(kLengthField);
    if (at != std::string_view::npos) {
      reader.begin += at;
      return true;
    }
    // Keep what may be the start of the field, cut by the end of the bytes fetched.
    std::size_t keep = std::min(unread(reader).size(), kLengthField.size() - 1);
    reader.begin = reader.buffer.size() - keep;
    if (!fetch(reader)) return false;
  }
}

// Finds the empty line that ends the header block at the reader's position; returns the size of
// the block with it, or 0 when the input ends first. A lone line feed is taken for CR LF.
std::size_t header_size(MessageReader& reader, bool& too_long) {
  for (;;) {
    std::string_view bytes = unread(reader);
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos;
         at = bytes.find('\n', at + 1)) {
      std::size_t next = at + 1;
      if (next < bytes.size() && bytes[next] == '\n') return next + 1;
      if (next + 1 < bytes.size() && bytes[next] == '\r' && bytes[next + 1] == '\n') {
        return next + 2;
      }
    }
    if (bytes.size() > kLargestHeader) {
      too_long = true;
      return 0;
    }
    if (!fetch(reader)) return 0;
  }
}

// Reads the Content-Length of a header block; false, with `problem` set, when it has none or
// a line is not a field.
bool parse_header(std::string_view block, std::size_t& length, std::string& problem) {
  bool found = false;
  while (!block.empty()) {
    std::size_t end = block.find('\n');
    std::string_view line = block.substr(0, end);
    block.remove_prefix(end == std::string_view::npos ? block.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
      problem = "a header line without a colon";
      return false;
    }
    if (!same_letters(trimmed(line.substr(0, colon)), "content-length")) continue;
    if (found) {
      problem = "two Content-Length fields";  // which one frames the body is anyone's guess
      return false;
    }
    std::string_view value = trimmed(line.substr(colon + 1));
    auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), length);
    if (error != std::errc() || rest != value.data() + value.size() || value.empty()) {
      problem = "a Content-Length that is not a number of bytes";
      return false;
    }
    found = true;
  }
  if (!found) problem = "a header without Content-Length";
  return found;
}

// Passes over `length` bytes without keeping them.
bool pass_over(MessageReader& reader, std::size_t length) {
  while (length > 0) {
    std::size_t here = std::min(length, unread(reader).size());
    reader.begin += here;
    length -= here;
    if (length > 0 && !fetch(reader)) return false;
  }
  return true;
}

ReadOutcome ended(const MessageReader& reader, std::string& problem, const char* where) {
  if (reader.error != 0) {
    problem = std::string("the input could not be read: ") + std::strerror(reader.error);
    return ReadOutcome::failed;
  }
  problem = std::string("the input ended inside ") + where;
  return ReadOutcome::cut_short;
}

ReadOutcome end_between_messages(const MessageReader& reader, std::string& problem) {
  return reader.error != 0 ? ended(reader, problem, "") : ReadOutcome::end;
}

}  // namespace

ReadOutcome read_message(MessageReader& reader, std::string& body, std::string& problem) {
  if (reader.lost_step) {
    reader.lost_step = false;
    if (!seek_next_header(reader)) return end_between_messages(reader, problem);
  }
  // Blank lines between messages are passed over.
  for (;;) {
    std::string_view bytes = unread(reader);
    std::size_t blank = bytes.find_first_not_of("\r\n");
    if (blank != std::string_view::npos) {
      reader.begin += blank;
      break;
    }
    reader.begin = reader.buffer.size();
    if (!fetch(reader)) return end_between_messages(reader, problem);
  }
  bool too_long = false;
  std::size_t size = header_size(reader, too_long);
  if (too_long) {
    problem = "a header longer than 64 KiB";
    reader.lost_step = true;
    reader.begin += 1;
    return ReadOutcome::bad_header;
  }
  if (size == 0) return ended(reader, problem, "a header");
  std::size_t length = 0;
  bool good = parse_header(unread(reader).substr(0, size), length, problem);
  reader.begin += size;
  if (!good) {
    reader.lost_step = true;
    return ReadOutcome::bad_header;
  }
  if (length > kLargestMessage) {
    problem = "a message of " + std::to_string(length) + " bytes, more than the 1 GiB read";
    if (!pass_over(reader, length)) return ended(reader, problem, "a message");
    return ReadOutcome::too_large;
  }
  while (unread(reader).size() < length) {
    if (!fetch(reader)) {
      ReadOutcome outcome = ended(reader, problem, "a message");
      problem += " (" + std::to_string(unread(reader).size()) + " of its " +
                 std::to_string(length) + " bytes came)";
      return outcome;
    }
  }
  body.assign(reader.buffer, reader.begin, length);
  reader.begin += length;
  return ReadOutcome::message;
}
