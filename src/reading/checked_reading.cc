// A checked file's reading. Each piece is analysed with the number of its physical line,
// counted by line feeds, so a long line's pieces share one number; the bytes of the line before
// a piece, the carriage returns the reader drops and a byte-order mark are counted so that each
// name gets the column an editor shows.
#include "reading/checked_reading.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"
#include "checks/suppressions.h"
#include "platform/descriptor_io.h"
#include "platform/project_file.h"
#include "reading/line_reader.h"
#include "reading/reading_texts.h"

namespace {

constexpr const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::int64_t kPieceSize = kLineBufferSize - 1;  // a piece that does not end its line

bool analyse_file(int fd, bool every_name, CheckedFile& checked, FileRead read_bytes) {
  LineReader reader = line_reader_for_fd(fd);
  if (read_bytes != nullptr) reader.read_bytes = read_bytes;
  RunCounters counters;
  Analysis analysis{nullptr, counters};  // the checks read the log: no table is filled
  checked.log.every_name = every_name;
  analysis.log = &checked.log;
  return analyse_checked_lines(reader, analysis, checked);
}

// The bytes of the piece the reader left in `line`, zero bytes included: up to its line feed, or
// a full piece, or at the file's end as far as its last byte that is not zero.
std::size_t piece_size(const char* line, bool ends_line) {
  if (ends_line) {
    return static_cast<std::size_t>(
               static_cast<const char*>(std::memchr(line, '\n', kPieceSize + 1)) - line) +
           1;
  }
  std::size_t size = kPieceSize;
  while (size > 0 && line[size - 1] == '\0') --size;
  return size;
}

// Appends the piece to the line's bytes with its carriage returns put back where they stood,
// leaving out its first `skipped` bytes (a byte-order mark).
void append_piece(std::string& line_bytes, const char* line, std::size_t size,
                  const std::vector<std::size_t>& dropped_returns, std::size_t skipped) {
  std::size_t next_return = 0;
  for (std::size_t at = 0; at <= size; ++at) {
    while (next_return < dropped_returns.size() && dropped_returns[next_return] <= at) {
      line_bytes += '\r';  // counted by the byte column too, even before a mark
      ++next_return;
    }
    if (at < size && at >= skipped) line_bytes += line[at];
  }
}

}  // namespace

bool analyse_checked_lines(LineReader& reader, Analysis& analysis, CheckedFile& checked,
                           const PieceListener& listener, bool at_file_start) {
  std::vector<std::size_t> dropped_returns;
  reader.dropped_returns = &dropped_returns;
  char line[kLineBufferSize];
  char raw[kLineBufferSize];
  std::int64_t physical_line = 1;
  std::int64_t offset = 0;  // the bytes of the physical line before this piece
  // Columns in another unit than the byte count the whole line before a name.
  const bool keeps_line = checked.column_unit != ColumnUnit::byte;
  LineColumns line_columns;
  for (bool first = true;; first = false) {
    // A zero byte within the line hides its line feed from strlen, so the line feed is looked
    // for in the cleared buffer: read_line stops at the first one, so it is there only at the
    // line's end.
    std::memset(line, 0, sizeof line);
    dropped_returns.clear();
    ReadStatus status = read_line(reader, line);
    if (status == ReadStatus::error) return false;
    if (status == ReadStatus::end) return true;
    if (first && at_file_start) checked.byte_order_mark = std::memcmp(line, kByteOrderMark, 3) == 0;
    bool ends_line = std::memchr(line, '\n', sizeof line) != nullptr;
    std::memcpy(raw, line, std::strlen(line) + 1);
    if (keeps_line) {
      // Editors do not show the mark, so the columns begin behind it.
      std::size_t mark = first && checked.byte_order_mark ? sizeof kByteOrderMark - 1 : 0;
      append_piece(line_columns.bytes, line, piece_size(line, ends_line), dropped_returns, mark);
    }
    std::size_t first_event = checked.log.events.size();
    classify_line(analysis, line, physical_line);
    LinePiece piece{
        raw, line, physical_line, offset, &dropped_returns, keeps_line ? &line_columns : nullptr};
    if (checked.log.events.size() != first_event) note_piece_events(checked, first_event, piece);
    note_piece_suppressions(checked, piece);
    if (listener) listener(piece, first_event);
    // A piece that does not end its line is a full one: the reader stops short only at the end.
    offset =
        ends_line ? 0 : offset + kPieceSize + static_cast<std::int64_t>(dropped_returns.size());
    if (ends_line) ++physical_line;
    if (ends_line) start_line(line_columns);
  }
}

bool read_checked_file(const std::string& name, const std::string& folder, bool every_name,
                       FileRead read_bytes, CheckedFile& file, ReadFailure& failure,
                       std::int64_t most_bytes) {
  errno = ENOENT;  // what an empty name, which opens nothing, means
  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  std::optional<ProjectFile> project = open_project_file(name, folder, &refusal);
  if (!project) {
    bool regular = refusal != ProjectFileRefusal::not_regular;
    failure = {kCannotOpen, regular ? std::strerror(errno) : kNotRegular};
    return false;
  }
  file.path = project->opened_path;
  if (most_bytes >= 0 && descriptor_size(project->fd) > most_bytes) {
    close_descriptor(project->fd);
    failure = {kTooLarge, kOverSixteenMiB};
    return false;
  }
  bool read = analyse_file(project->fd, every_name, file, read_bytes);
  int read_errno = errno;
  close_descriptor(project->fd);
  if (!read) failure = {kCannotRead, std::strerror(read_errno)};
  return read;
}

bool read_checked_descriptor(int fd, const std::string& name, bool every_name, FileRead read_bytes,
                             CheckedFile& file, ReadFailure& failure) {
  file.path = name;
  errno = 0;
  if (analyse_file(fd, every_name, file, read_bytes)) return true;
  failure = {kCannotRead, std::strerror(errno)};
  return false;
}
