// The places of a checked file's names, from the pieces its lines were analysed in.
#include "checks/checked_file.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::int64_t kByteOrderMarkSize = 3;

bool is_target(const StatementEvent& event) {
  return event.keyword == StatementKeyword::execute || event.keyword == StatementKeyword::transfer;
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
  return piece.offset + static_cast<std::int64_t>(raw_index) + returns + 1 - mark;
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
    if (!is_target(event) || !event.named) continue;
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
