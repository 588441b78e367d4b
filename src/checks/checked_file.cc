// The places of a checked file's names, from the pieces its lines were analysed in.
#include "checks/checked_file.h"

#include <algorithm>
#include <cstring>

#include "analysis/text_search.h"

namespace {

constexpr std::int64_t kByteOrderMarkSize = 3;

bool is_target(const StatementEvent& event) {
  return event.keyword == StatementKeyword::execute || event.keyword == StatementKeyword::transfer;
}

// The keywords whose name the file's own text gives; a log of every name also hears of COMMAND
// lines, variables and parameters, on which no finding may hang.
bool names_from_keyword(const StatementEvent& event) {
  return event.keyword <= StatementKeyword::transfer;
}

// The byte that ended the event's name when it is one of those with the high bit set that the
// analysis counts as white space (137 to 141 and 160: the second byte of UTF-8's É, Ê, Ë, Ì, Í
// and à, and code page 437's ë, è, ï, î, ì and á), or 0. The name stops there, unseen by the user.
unsigned char cutting_byte(const LinePiece& piece, const StatementEvent& event) {
  std::size_t end = static_cast<std::size_t>(event.column) + event.name_size;
  if (end >= std::strlen(piece.normalised)) return 0;
  auto byte = static_cast<unsigned char>(piece.normalised[end]);
  return byte >= 0x80 && is_white_space(byte) ? byte : 0;
}

// The analysis removed the leading white space and changed nothing else but the letter case.
std::size_t leading_white_space(const LinePiece& piece) {
  return std::strlen(piece.raw) - std::strlen(piece.normalised);
}

}  // namespace

std::int64_t editor_column(const CheckedFile& file, const LinePiece& piece, std::size_t index) {
  std::size_t raw_index = leading_white_space(piece) + index;
  // A carriage return dropped at position k stood before the byte that then took position k.
  std::int64_t returns = 0;
  if (piece.dropped_returns != nullptr) {
    returns = std::count_if(piece.dropped_returns->begin(), piece.dropped_returns->end(),
                            [raw_index](std::size_t at) { return at <= raw_index; });
  }
  std::int64_t mark = file.byte_order_mark && piece.line == 1 ? kByteOrderMarkSize : 0;
  std::int64_t column = piece.offset + static_cast<std::int64_t>(raw_index) + returns + 1 - mark;
  if (file.column_unit == ColumnUnit::byte || piece.line_columns == nullptr) return column;
  return unit_column(*piece.line_columns, static_cast<std::size_t>(column - 1), file.column_unit);
}

void note_piece_events(CheckedFile& file, std::size_t first_event, const LinePiece& piece) {
  std::size_t shift = leading_white_space(piece);
  // A keyword with no name behind it is placed where the name would stand, at the latest just
  // behind the text of the line, never past its line feed.
  std::size_t end = std::strlen(piece.normalised);
  if (end > 0 && piece.normalised[end - 1] == '\n') --end;
  for (std::size_t i = first_event; i < file.log.events.size(); ++i) {
    const StatementEvent& event = file.log.events[i];
    std::size_t at = std::min(static_cast<std::size_t>(event.column), end);
    file.columns.push_back(editor_column(file, piece, at));
    if (!event.named || !names_from_keyword(event)) continue;
    if (unsigned char byte = cutting_byte(piece, event)) file.cut_names.emplace_back(i, byte);
    if (!is_target(event)) continue;
    std::string_view written(piece.raw + shift + event.column, event.name_size);
    if (written != event_name(file.log, event)) file.written_names.emplace_back(i, written);
  }
}

std::string target_as_written(const CheckedFile& file, std::size_t event) {
  const auto& written = file.written_names;
  auto at =
      std::lower_bound(written.begin(), written.end(), event,
                       [](const auto& entry, std::size_t index) { return entry.first < index; });
  if (at != written.end() && at->first == event) return at->second;
  return std::string(event_name(file.log, file.log.events[event]));
}
