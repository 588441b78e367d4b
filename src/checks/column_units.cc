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

std::int64_t unit_column(LineColumns& line, std::size_t position, ColumnUnit unit) {
  if (unit == ColumnUnit::byte) return static_cast<std::int64_t>(position) + 1;
  if (position < line.counted) {
    line.counted = 0;
    line.columns = 0;
  }
  std::string_view bytes = line.bytes;
  if (position > bytes.size()) position = bytes.size();
  while (line.counted < position) {
    std::size_t size = sequence_size(bytes, line.counted);
    if (unit == ColumnUnit::display && bytes[line.counted] == '\t') {
      line.columns = (line.columns / kTabStop + 1) * kTabStop;
    } else {
      line.columns += unit == ColumnUnit::utf16 && size == 4 ? 2 : 1;
    }
    line.counted += size == 0 ? 1 : size;
  }
  return line.columns + 1;
}

void start_line(LineColumns& line) {
  line.bytes.clear();
  line.counted = 0;
  line.columns = 0;
}
