// Positions as the Language Server Protocol counts them: a line and a character within it,
// where a line ends at a line feed, a carriage return and line feed, or a lone carriage return,
// and a character counts UTF-16 code units or, when the client and the server agree on it, UTF-8
// bytes. The document itself is bytes; a byte that does not begin valid UTF-8 counts as one unit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

enum class PositionEncoding { utf16, utf8 };

struct Position {
  std::int64_t line = 0;
  std::int64_t character = 0;
  bool operator==(const Position&) const = default;
};

// Where each line of a text begins, in bytes; a text has one line more than line ends, so an
// empty text has one empty line.
struct LineIndex {
  std::vector<std::uint32_t> starts;
};

LineIndex index_lines(std::string_view text);

// The byte offset of `position` in `text`. A character past the end of its line means the end of
// the line, as the protocol says, and a line past the last means the end of the text. A
// character inside a UTF-16 surrogate pair means the start of its code point.
std::size_t offset_at(std::string_view text, const LineIndex& lines, Position position,
                      PositionEncoding encoding);

// The position of byte `offset` of `text` (at most its size). An offset inside a multi-byte
// character or a line end counts that character whole, so a range that ends there covers it.
Position position_at(std::string_view text, const LineIndex& lines, std::size_t offset,
                     PositionEncoding encoding);

// The line (from 0) that byte `offset` of the text stands on.
std::int64_t line_of_offset(const LineIndex& lines, std::size_t offset);

// Where line `line` ends in `text`, before its line end; the text's end for the last line.
std::size_t line_content_end(std::string_view text, const LineIndex& lines, std::int64_t line);
