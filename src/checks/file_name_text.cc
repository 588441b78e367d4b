// Escaped file names.
#include "checks/file_name_text.h"

namespace {

// Writes file names and quoted words so that each stays on one line of output. shown_utf8_sequence
// decides how many bytes can stand as they are, append_escaped_file_name copies or escapes
// accordingly, and the excerpt and place functions build on it.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

std::size_t shown_utf8_sequence(std::string_view text) {
  auto at = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char first = at(0);
  if (first < 0x20 || first == 0x7F) return 0;
  if (first < 0x80) return 1;
  std::size_t size = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : 2;
  // The length is tested before any later byte is read, so a sequence cut off by the end of the
  // text gives 0.
  if (first < 0xC2 || first > 0xF4 || text.size() < size) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (!is_continuation(at(i))) return 0;
  }
  unsigned char second = at(1);
  bool overlong = (first == 0xE0 && second < 0xA0) || (first == 0xF0 && second < 0x90);
  bool surrogate_or_beyond = (first == 0xED && second > 0x9F) || (first == 0xF4 && second > 0x8F);
  bool c1_control = first == 0xC2 && second < 0xA0;
  bool separator = first == 0xE2 && second == 0x80 && (at(2) == 0xA8 || at(2) == 0xA9);
  if (overlong || surrogate_or_beyond || c1_control || separator) return 0;
  return size;
}

void append_escaped_file_name(std::string& text, std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  while (!name.empty()) {
    std::size_t shown = shown_utf8_sequence(name);
    if (shown > 0) {
      text += name.substr(0, shown);
      name.remove_prefix(shown);
      continue;
    }
    auto byte = static_cast<unsigned char>(name.front());
    text += "\\x";
    text += kHex[byte >> 4];
    text += kHex[byte & 0xF];
    // Only one byte is dropped, and the next is judged afresh as a possible start.
    name.remove_prefix(1);
  }
}

void append_excerpt(std::string& text, std::string_view word) {
  // The cut may split a character: a two-byte one at bytes 40 and 41 leaves its first byte alone,
  // which is then escaped.
  append_escaped_file_name(text, word.substr(0, kExcerptSize));
  if (word.size() > kExcerptSize) text += "...";
}

void append_place(std::string& text, const Place& place) {
  append_escaped_file_name(text, place.file);
  text += ':';
  text += std::to_string(place.line);
  text += ':';
  text += std::to_string(place.column);
  text += ": ";
}
