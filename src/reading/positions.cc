// Position mapping. The units of a character are found by decoding UTF-8 strictly: a sequence
// that is overlong, a surrogate, beyond U+10FFFF or cut short is not a character, and each of
// its bytes counts one unit, as editors show such bytes one by one.
#include "reading/positions.h"

#include <algorithm>

namespace {

// The length of the valid UTF-8 sequence at `at`, or 1 for a byte that begins none.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 1;
  }
  unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 1;   // overlong
  if (lead == 0xED && second >= 0xA0) return 1;  // a surrogate
  if (lead == 0xF0 && second < 0x90) return 1;   // overlong
  if (lead == 0xF4 && second >= 0x90) return 1;  // beyond U+10FFFF
  return length;
}

// The units of the character of `length` bytes: a four-byte character is a surrogate pair.
std::int64_t units_of(std::size_t length, PositionEncoding encoding) {
  if (encoding == PositionEncoding::utf8) return static_cast<std::int64_t>(length);
  return length == 4 ? 2 : 1;
}

}  // namespace

LineIndex index_lines(std::string_view text) {
  LineIndex lines;
  lines.starts.push_back(0);
  for (std::size_t at = 0; at < text.size(); ++at) {
    char byte = text[at];
    if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (byte == '\r' || byte == '\n') lines.starts.push_back(static_cast<std::uint32_t>(at + 1));
  }
  return lines;
}

std::size_t line_content_end(std::string_view text, const LineIndex& lines, std::int64_t line) {
  auto next = static_cast<std::size_t>(line) + 1;
  if (next >= lines.starts.size()) return text.size();
  std::size_t end = lines.starts[next] - 1;
  if (end > lines.starts[line] && text[end] == '\n' && text[end - 1] == '\r') --end;
  return end;
}

std::int64_t line_of_offset(const LineIndex& lines, std::size_t offset) {
  auto after = std::upper_bound(lines.starts.begin(), lines.starts.end(), offset);
  return static_cast<std::int64_t>(after - lines.starts.begin()) - 1;
}

std::size_t offset_at(std::string_view text, const LineIndex& lines, Position position,
                      PositionEncoding encoding) {
  if (position.line < 0) return 0;
  if (static_cast<std::size_t>(position.line) >= lines.starts.size()) return text.size();
  std::size_t at = lines.starts[position.line];
  std::size_t end = line_content_end(text, lines, position.line);
  std::int64_t units = 0;
  while (at < end) {
    std::size_t length = sequence_length(text, at);
    std::int64_t next = units + units_of(length, encoding);
    if (next > position.character) break;
    units = next;
    at += length;
  }
  return at;
}

Position position_at(std::string_view text, const LineIndex& lines, std::size_t offset,
                     PositionEncoding encoding) {
  offset = std::min(offset, text.size());
  std::int64_t line = line_of_offset(lines, offset);
  std::size_t at = lines.starts[line];
  std::int64_t units = 0;
  while (at < offset) {
    std::size_t length = sequence_length(text, at);
    units += units_of(length, encoding);
    at += length;
  }
  return {line, units};
}
