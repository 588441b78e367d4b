// Counting a line's bytes as characters: valid UTF-8 as RFC 3629 defines it (no overlong form,
// no surrogate, nothing beyond U+10FFFF), every other byte on its own.
#include "checks/column_units.h"

namespace {

constexpr std::int64_t kTabStop = 8;

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The size of the valid UTF-8 sequence at `at`, or 0 when the byte there begins none.
std::size_t sequence_size(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  unsigned char lead = byte(0);
  std::size_t size = lead < 0x80   ? 1
                     : lead < 0xC2 ? 0
                     : lead < 0xE0 ? 2
                     : lead < 0xF5 ? 3 + (lead >= 0xF0)
                                   : 0;
  if (size == 0 || at + size > text.size()) return 0;
  for (std::size_t i = 1; i < size; ++i) {
    if (!is_continuation(byte(i))) return 0;
  }
  // The second byte's range rules out the overlong forms, the surrogates and U+110000 on.
  if (lead == 0xE0 && byte(1) < 0xA0) return 0;
  if (lead == 0xED && byte(1) > 0x9F) return 0;
  if (lead == 0xF0 && byte(1) < 0x90) return 0;
  if (lead == 0xF4 && byte(1) > 0x8F) return 0;
  return size;
}

}  // namespace

std::optional<ColumnUnit> column_unit_named(std::string_view name) {
  if (name == "byte") return ColumnUnit::byte;
  if (name == "utf-16") return ColumnUnit::utf16;
  if (name == "display") return ColumnUnit::display;
  return std::nullopt;
}

std::int64_t unit_column(std::string_view line, std::size_t position, ColumnUnit unit) {
  if (unit == ColumnUnit::byte) return static_cast<std::int64_t>(position) + 1;
  if (position > line.size()) position = line.size();
  std::string_view before = line.substr(0, position);
  std::int64_t columns = 0;
  std::size_t at = 0;
  while (at < before.size()) {
    std::size_t size = sequence_size(before, at);
    if (unit == ColumnUnit::display && before[at] == '\t') {
      columns = (columns / kTabStop + 1) * kTabStop;
    } else {
      columns += unit == ColumnUnit::utf16 && size == 4 ? 2 : 1;
    }
    at += size == 0 ? 1 : size;
  }
  return columns + 1;
}
