// A checked file's reading. Each piece is analysed with the number of its physical line,
// counted by line feeds, so a long line's pieces share one number; the bytes of the line before
// a piece, the carriage returns the reader drops and a byte-order mark are counted so that each
// name gets the column an editor shows.
#include "reading/checked_reading.h"

#include <cerrno>
#include <cstring>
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

}  // namespace

bool analyse_checked_lines(LineReader& reader, Analysis& analysis, CheckedFile& checked,
                           const PieceListener& listener, bool at_file_start) {
  std::vector<std::size_t> dropped_returns;
  reader.dropped_returns = &dropped_returns;
  char line[kLineBufferSize];
  char raw[kLineBufferSize];
  std::int64_t physical_line = 1;
  std::int64_t offset = 0;  // the bytes of the physical line before this piece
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
    std::size_t first_event = checked.log.events.size();
    classify_line(analysis, line, physical_line);
    LinePiece piece{raw, line, physical_line, offset, &dropped_returns};
    if (checked.log.events.size() != first_event) note_piece_events(checked, first_event, piece);
    note_piece_suppressions(checked, piece);
    if (listener) listener(piece, first_event);
    // A piece that does not end its line is a full one: the reader stops short only at the end.
    offset =
        ends_line ? 0 : offset + kPieceSize + static_cast<std::int64_t>(dropped_returns.size());
    if (ends_line) ++physical_line;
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
