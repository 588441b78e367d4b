// The entries of a listing. A listing runs up to seven times per report over tables of hundreds
// of thousands of names, so entries and rows are formatted straight into the writer's buffer
// with their CR LF, and line numbers of up to five digits are converted by hand.
#include "report/listing_entries.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>

#include "report/report_texts.h"
#include "report/section_listing.h"

namespace {

// The most bytes one row takes: the declaration marker with a 64-bit line, then fourteen fields
// of a blank and up to twenty characters, and the CR LF.
constexpr std::size_t kLongestRow = 5 + 20 + kLinesPerRow * 21 + 2;
// Names up to this length have their entry line formatted in place; longer ones, which no
// project file line can hold, go through a string.
constexpr std::size_t kLongestPlacedName = 1024;
constexpr std::string_view kLineEnd = "\r\n";

char* put(char* at, std::string_view text) {
  std::memcpy(at, text.data(), text.size());
  return at + text.size();
}

// A name as the report's text stream writes it: a line feed in it (the parameter named by a "%"
// at the end of its line holds one) becomes CR LF like every other.
char* put_name(char* at, std::string_view name) {
  while (const void* feed = std::memchr(name.data(), '\n', name.size())) {
    std::size_t before = static_cast<std::size_t>(static_cast<const char*>(feed) - name.data());
    at = put(at, name.substr(0, before));
    at = put(at, kLineEnd);
    name.remove_prefix(before + 1);
  }
  return put(at, name);
}

// `value` right-aligned in `width` columns, or wider when it has more digits, as "%5d" and
// "%4d" do. A wider number directly behind another number is set off from it by a blank.
char* put_number(char* at, std::int64_t value, std::size_t width, bool after_number) {
  char digits[24];
  char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  std::size_t length = static_cast<std::size_t>(end - digits);
  if (length < width) {
    std::memset(at, ' ', width - length);
    at += width - length;
  } else if (length > width && after_number) {
    *at++ = ' ';
  }
  std::memcpy(at, digits, length);
  return at + length;
}

// Two digits at a time, "00" to "99".
constexpr auto kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the digits of `value` from the right, ending just before `end`.
void put_digits_before(char* end, std::uint64_t value) {
  for (; value >= 100; value /= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (value % 100)], 2);
  }
  if (value >= 10) {
    std::memcpy(end - 2, &kDigitPairs[2 * value], 2);
  } else {
    end[-1] = static_cast<char>('0' + value);
  }
}

// A line as "%5d" writes it, without a call: right-aligned in five columns. A line wider than
// that, or one directly behind such a wide number, is set off from the number before it by a
// blank, so two numbers never run together.
char* put_line(char* at, std::int64_t line, bool after_number, bool after_wide) {
  if (line < 0) return put_number(at, line, kLineWidth, after_number);
  auto value = static_cast<std::uint64_t>(line);
  if (value <= 99999) {
    if (after_wide) *at++ = ' ';
    std::memcpy(at, "     ", kLineWidth);  // the blanks in front, the digits over the rest
    put_digits_before(at + kLineWidth, value);
    return at + kLineWidth;
  }
  std::size_t digits = 6;
  for (std::uint64_t power = 1000000; digits < 20 && value >= power; power *= 10) ++digits;
  if (after_number) *at++ = ' ';
  put_digits_before(at + digits, value);
  return at + digits;
}

bool is_wide_line(std::int64_t line) { return line > 99999 || line < -9999; }

std::size_t digit_count(std::int64_t value) {
  char digits[24];
  return static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr -
                                  digits);
}

// The bytes put_number writes.
std::size_t number_bytes(std::int64_t value, std::size_t width, bool after_number) {
  std::size_t length = digit_count(value);
  if (length < width) return width;
  return length + (length > width && after_number ? 1 : 0);
}

// The digits of a line wider than five, by comparisons: to_chars for every field of a large
// file's rows made counting them cost as much as writing them.
std::size_t wide_line_digits(std::int64_t line) {
  if (line < 1000000) return 6;
  if (line < 10000000) return 7;
  return digit_count(line);
}

// The bytes put_line writes.
std::size_t line_bytes(std::int64_t line, bool after_number, bool after_wide) {
  if (line < 0) return number_bytes(line, kLineWidth, after_number);
  if (line <= 99999) return kLineWidth + (after_wide ? 1 : 0);
  return wide_line_digits(line) + (after_number ? 1 : 0);
}

// The declaration marker, or the blanks in its place, where the first row begins.
char* put_marker(char* at, const SymbolNode& node, RowPlace& place) {
  place.after_number = node.declared_line >= 1;
  place.after_wide = place.after_number && is_wide_line(node.declared_line);
  if (!place.after_number) return put(at, kRowIndent);
  at = put(at, kDeclarationMark);
  return put_line(at, node.declared_line, false, false);
}

// Writes, from the reserved place `at` on, the fields of the lines in the pieces from `from` up
// to `to`, and then, when `to` is null, those pending in the node and the last line end. Every
// line is written, fourteen to a row. A line equal to the one written just before it in this
// entry, across a row boundary and a slice's boundary too, shows as the repeat mark; the
// declaration line in the marker does not count as written before.
void put_rows_from(TextWriter& out, char* at, const SymbolNode& node, const LineCell* from,
                   const LineCell* to, RowPlace& place) {
  std::int64_t previous = place.previous;
  std::int64_t written = place.written;
  bool after_number = place.after_number;
  bool after_wide = place.after_wide;
  auto put_field = [&](std::int64_t line) {
    if (written > 0 && written % kLinesPerRow == 0) {
      commit_bytes(out, put(at, kLineEnd));
      at = put(reserve_bytes(out, kLongestRow), kRowIndent);
      after_number = false;
      after_wide = false;
    }
    if (line == previous) {
      at = put(at, kRepeatMark);
      after_number = false;
      after_wide = false;
    } else {
      at = put_line(at, line, after_number, after_wide);
      after_number = true;
      after_wide = is_wide_line(line);
    }
    previous = line;
    ++written;
  };
  // Every line is stored as its growth over the one before it, which is the previous line.
  auto line = static_cast<std::uint64_t>(previous);
  for (const LineCell* cell = from; cell != to; cell = next_piece(node, cell)) {
    PieceLines lines = piece_lines(node, cell);
    for_each_encoded_line(lines.begin, lines.end, line, put_field);
  }
  if (to == nullptr) {
    for_each_encoded_line(node.pending, node.pending + node.pending_used, line, put_field);
    at = put(at, kLineEnd);
  }
  commit_bytes(out, at);
  place = RowPlace{written, previous, after_number, after_wide};
}

// The bytes put_marker writes, leaving `place` as it does.
std::size_t marker_bytes(const SymbolNode& node, RowPlace& place) {
  place.after_number = node.declared_line >= 1;
  place.after_wide = place.after_number && is_wide_line(node.declared_line);
  if (!place.after_number) return kRowIndent.size();
  return kDeclarationMark.size() + line_bytes(node.declared_line, false, false);
}

// The bytes put_rows_from writes, field by field as it writes them.
std::size_t rows_bytes(const SymbolNode& node, const LineCell* from, const LineCell* to,
                       RowPlace& place) {
  std::size_t bytes = 0;
  auto count_field = [&](std::int64_t line) {
    if (place.written > 0 && place.written % kLinesPerRow == 0) {
      bytes += kLineEnd.size() + kRowIndent.size();
      place.after_number = false;
      place.after_wide = false;
    }
    if (line == place.previous) {
      bytes += kRepeatMark.size();
      place.after_number = false;
      place.after_wide = false;
    } else {
      bytes += line_bytes(line, place.after_number, place.after_wide);
      place.after_number = true;
      place.after_wide = is_wide_line(line);
    }
    place.previous = line;
    ++place.written;
  };
  auto line = static_cast<std::uint64_t>(place.previous);
  for (const LineCell* cell = from; cell != to; cell = next_piece(node, cell)) {
    PieceLines lines = piece_lines(node, cell);
    for_each_encoded_line(lines.begin, lines.end, line, count_field);
  }
  if (to == nullptr) {
    for_each_encoded_line(node.pending, node.pending + node.pending_used, line, count_field);
    bytes += kLineEnd.size();
  }
  return bytes;
}

// The rows of a node whose lines, recorded in reading order and so never falling, end at most at
// line 99999 and whose declaration, if any, is no later: every field and the marker take five
// columns, so their bytes follow from the count alone.
bool has_narrow_rows(const SymbolNode& node) {
  return node.occurrences >= 1 && node.last_line >= 0 && node.last_line <= 99999 &&
         node.declared_line >= 0 && node.declared_line <= 99999;
}

std::size_t narrow_rows_bytes(const SymbolNode& node) {
  auto count = static_cast<std::size_t>(node.occurrences);
  std::size_t rows = (count + kLinesPerRow - 1) / kLinesPerRow;
  std::size_t marker =
      node.declared_line >= 1 ? kDeclarationMark.size() + kLineWidth : kRowIndent.size();
  return marker + count * kLineWidth + (rows - 1) * (kLineEnd.size() + kRowIndent.size()) +
         kLineEnd.size();
}

}  // namespace

bool is_selected(const SymbolNode& node, char selector) {
  // Names that were only jumped to belong with the labels; nothing else widens a section, so a
  // name that was only called shows in the listing of all elements alone.
  return selector == kAllElements || static_cast<char>(node.kind) == selector ||
         (selector == static_cast<char>(SymbolKind::label) && node.kind == SymbolKind::jump);
}

void put_entry_line(TextWriter& out, const SymbolNode& node) {
  std::string_view name = symbol_name(node);
  std::string_view label = kind_label(node.kind);
  if (name.size() > kLongestPlacedName) {
    std::string text(name);
    if (name.size() < kNameWidth) text.append(kNameWidth - name.size(), ' ');
    char count[24];
    char* end = put_number(count, node.occurrences, kCountWidth, false);
    put_text(out, std::string(count, end) + std::string(kEntrySeparator) + text +
                      std::string(kEntrySeparator) + std::string(label) + "\n");
    return;
  }
  // Room for a name whose every byte is a line feed.
  char* at = reserve_bytes(out, 2 * kLongestPlacedName + 64);
  at = put_number(at, node.occurrences, kCountWidth, false);
  at = put(at, kEntrySeparator);
  at = put_name(at, name);
  if (name.size() < kNameWidth) {
    std::memset(at, ' ', kNameWidth - name.size());
    at += kNameWidth - name.size();
  }
  at = put(at, kEntrySeparator);
  at = put(at, label);
  commit_bytes(out, put(at, kLineEnd));
}

void put_line_rows(TextWriter& out, const SymbolNode& node) {
  RowPlace place;
  put_first_rows(out, node, nullptr, place);
}

void put_first_rows(TextWriter& out, const SymbolNode& node, const LineCell* to, RowPlace& place) {
  place = RowPlace{};
  char* at = put_marker(reserve_bytes(out, kLongestRow), node, place);
  put_rows_from(out, at, node, first_piece(node), to, place);
}

void put_later_rows(TextWriter& out, const SymbolNode& node, const LineCell* from,
                    const LineCell* to, RowPlace& place) {
  put_rows_from(out, reserve_bytes(out, kLongestRow), node, from, to, place);
}

void pass_piece(const SymbolNode& node, const LineCell* cell, RowPlace& place) {
  auto pass_field = [&place](std::int64_t line) {
    place.after_number = line != place.previous;
    place.after_wide = place.after_number && is_wide_line(line);
    place.previous = line;
    ++place.written;
  };
  auto line = static_cast<std::uint64_t>(place.previous);
  PieceLines lines = piece_lines(node, cell);
  for_each_encoded_line(lines.begin, lines.end, line, pass_field);
}

void put_entries(TextWriter& out, const std::vector<const SymbolNode*>& nodes, std::size_t begin,
                 std::size_t end, char selector, bool no_line_numbers) {
  // The nodes of a merged table lie in several places, and the names in the order they came in:
  // the nodes are fetched ahead of the listing, and their names once the nodes are there.
  constexpr std::size_t kFetchAhead = 16;
  constexpr std::size_t kFetchNameAhead = 8;
  for (std::size_t i = begin; i < end; ++i) {
    if (i + kFetchAhead < end) __builtin_prefetch(nodes[i + kFetchAhead]);
    if (i + kFetchNameAhead < end) __builtin_prefetch(nodes[i + kFetchNameAhead]->name);
    const SymbolNode& node = *nodes[i];
    if (!is_selected(node, selector)) continue;
    put_entry_line(out, node);
    if (!no_line_numbers) put_line_rows(out, node);
  }
}

std::size_t entry_line_bytes(const SymbolNode& node) {
  std::string_view name = symbol_name(node);
  std::size_t feeds = static_cast<std::size_t>(std::count(name.begin(), name.end(), '\n'));
  std::size_t padding = name.size() < kNameWidth ? kNameWidth - name.size() : 0;
  return number_bytes(node.occurrences, kCountWidth, false) + 2 * kEntrySeparator.size() +
         name.size() + feeds + padding + kind_label(node.kind).size() + kLineEnd.size();
}

std::size_t first_rows_bytes(const SymbolNode& node, const LineCell* to, RowPlace& place) {
  place = RowPlace{};
  std::size_t marker = marker_bytes(node, place);
  return marker + rows_bytes(node, first_piece(node), to, place);
}

std::size_t later_rows_bytes(const SymbolNode& node, const LineCell* from, const LineCell* to,
                             RowPlace& place) {
  return rows_bytes(node, from, to, place);
}

std::size_t entry_bytes(const SymbolNode& node, bool no_line_numbers) {
  std::size_t bytes = entry_line_bytes(node);
  if (no_line_numbers) return bytes;
  if (has_narrow_rows(node)) return bytes + narrow_rows_bytes(node);
  RowPlace place;
  return bytes + first_rows_bytes(node, nullptr, place);
}

void put_entries_noting_starts(TextWriter& out, const std::vector<const SymbolNode*>& nodes,
                               std::size_t begin, std::size_t end, bool no_line_numbers,
                               std::size_t* starts) {
  constexpr std::size_t kFetchAhead = 16;
  constexpr std::size_t kFetchNameAhead = 8;
  for (std::size_t i = begin; i < end; ++i) {
    if (i + kFetchAhead < end) __builtin_prefetch(nodes[i + kFetchAhead]);
    if (i + kFetchNameAhead < end) __builtin_prefetch(nodes[i + kFetchNameAhead]->name);
    const SymbolNode& node = *nodes[i];
    starts[i - begin] = out.used;
    put_entry_line(out, node);
    if (!no_line_numbers) put_line_rows(out, node);
  }
}
