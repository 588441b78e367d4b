// The analysis of a document, through the reading a check gives a project file, with the log of
// every name attached. Each piece's keywords and remarks are placed as soon as the piece is
// analysed, while its normalised text is at hand.
#include "server/document_model.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "analysis/statement_classifier.h"
#include "reading/checked_reading.h"
#include "reading/line_reader.h"

namespace {

constexpr std::int64_t kPiecesBetweenStopChecks = 2048;
constexpr std::size_t kMostOverlapping = 512;  // names a search for the innermost looks through
constexpr std::size_t kByteOrderMarkSize = 3;
constexpr char kControlZ = '\x1A';

struct Stopped {};  // thrown through the reading when the analysis is to stop

// Offset 0 is there from the start, so an empty text still has one line. Only a line feed ends a
// line: A, line feed, BC gives 0 and 2, and a feed at the very end adds a last, empty line. The
// offsets fit in 32 bits because analyse_document refuses larger texts first.
std::vector<std::uint32_t> feed_lines_of(std::string_view text) {
  std::vector<std::uint32_t> starts{0};
  for (const char* at = text.data();
       (at = static_cast<const char*>(std::memchr(at, '\n', text.data() + text.size() - at)));) {
    ++at;
    starts.push_back(static_cast<std::uint32_t>(at - text.data()));
  }
  return starts;
}

bool keyword_names_statement(StatementKeyword keyword) {
  return keyword != StatementKeyword::command && keyword != StatementKeyword::variable &&
         keyword != StatementKeyword::parameter;
}

// Holds references only, so it must not outlive the analyse_document call that makes it.
struct Placing {
  DocumentModel& model;
  std::string_view text;
  const LineIndex& lines;
};

// Goes from an index in the normalised piece to a column of the original line, then to a byte
// offset, since normalised text and document need not match byte for byte.
std::size_t offset_in_piece(const Placing& placing, const LinePiece& piece, std::size_t index) {
  Place place{{}, piece.line, editor_column(placing.model.checked, piece, index)};
  return offset_of_place(placing.model, placing.text, place);
}

// Where the keyword of an event stands: last on the normalised piece before the event's name.
Span keyword_span(const Placing& placing, const LinePiece& piece, const StatementEvent& event) {
  if (!keyword_names_statement(event.keyword)) return {};
  std::string_view normalised(piece.normalised);
  // Cut at the name, so that a name containing the keyword is not taken for it: in JUMP JUMP1,
  // with the name at column 5, only the first JUMP is searched and index 0 is found.
  std::string_view before = normalised.substr(0, static_cast<std::size_t>(event.column));
  std::string_view keyword = keyword_text(event.keyword);
  std::size_t at = before.rfind(keyword);
  if (at == std::string_view::npos) return {};
  std::size_t begin = offset_in_piece(placing, piece, at);
  // The end is found by walking the document and not by adding the size, as carriage returns
  // inside the keyword take up bytes there.
  return {static_cast<std::uint32_t>(begin),
          static_cast<std::uint32_t>(advance_over(placing.text, begin, keyword.size()))};
}

// Events before first_event belong to earlier pieces and are already placed. Each event adds
// exactly one entry to keyword_spans and one to spans, whichever branch it takes; skipping one
// would shift all later spans against the log.
void place_piece(const Placing& placing, const LinePiece& piece, std::size_t first_event) {
  DocumentModel& model = placing.model;
  const auto& events = model.checked.log.events;
  for (std::size_t i = first_event; i < events.size(); ++i) {
    const StatementEvent& event = events[i];
    Span keyword = keyword_span(placing, piece, event);
    model.keyword_spans.push_back(keyword);
    if (!event.named) {
      model.spans.push_back(keyword);  // a keyword with no name is shown on the keyword
      continue;
    }
    std::size_t begin =
        offset_of_place(model, placing.text, {{}, event.line, model.checked.columns[i]});
    std::size_t end = advance_over(placing.text, begin, event.name_size);
    model.spans.push_back({static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)});
  }
  if (is_comment_line(piece.normalised)) {
    std::int64_t line = line_of_offset(placing.lines, offset_in_piece(placing, piece, 0));
    auto& comments = model.comment_lines;
    // Comparing with the last entry is enough to list a line once when several of its pieces are
    // remarks, because the pieces come in order.
    if (comments.empty() || comments.back() != line) comments.push_back(line);
  }
}

// Groups the events by the names that `event_names` gives them, and orders them by place.
void index_names(DocumentModel& model) {
  const StatementLog& log = model.checked.log;
  std::uint32_t first = 0;
  for (NameEntry& entry : model.names) {
    entry.first = first;
    first += entry.count;
  }
  model.by_name.resize(first);
  std::vector<std::uint32_t> filled(model.names.size(), 0);
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    std::uint32_t name_id = model.event_names[i];
    if (name_id == kUnnamed) continue;
    model.by_name[model.names[name_id].first + filled[name_id]++] = static_cast<std::uint32_t>(i);
    model.by_place.push_back(static_cast<std::uint32_t>(i));
  }
  // The pieces' events come in the order of the pieces, and each piece's names lie within it,
  // so sorting each line's events sorts them all. Of two names that begin together, the shorter
  // comes last, where a search from behind meets it first.
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const Span& x = model.spans[a];
    const Span& y = model.spans[b];
    return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
  };
  for (std::size_t first_at = 0; first_at < model.by_place.size();) {
    std::int64_t line = log.events[model.by_place[first_at]].line;
    std::size_t last = first_at + 1;
    while (last < model.by_place.size() && log.events[model.by_place[last]].line == line) ++last;
    std::sort(model.by_place.begin() + static_cast<std::ptrdiff_t>(first_at),
              model.by_place.begin() + static_cast<std::ptrdiff_t>(last), before);
    first_at = last;
  }
}

}  // namespace

// Returns the offset after count bytes that are not carriage returns, or the end of the text if it
// comes first. For JU, carriage return, MP and a count of 4, the first round moves to 3 with 2
// left and the second returns 5. A carriage return right after the last counted byte is not
// passed.
std::size_t advance_over(std::string_view text, std::size_t at, std::size_t count) {
  while (count > 0 && at < text.size()) {
    std::size_t window = std::min(count, text.size() - at);
    const void* cr = std::memchr(text.data() + at, '\r', window);
    if (cr == nullptr) return at + window;
    std::size_t plain = static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) - at;
    at += plain + 1;  // the carriage return too, which counts nothing
    count -= plain;
  }
  return at;
}

// Lines and columns count from 1, and a column below 1 is taken as 1. Column 3 of the first line
// is offset 2, or 5 behind a byte order mark. Places outside the text are drawn to its start or
// end.
std::size_t offset_of_place(const DocumentModel& model, std::string_view text, const Place& place) {
  const auto& starts = model.feed_lines;
  if (place.line < 1) return 0;
  if (static_cast<std::size_t>(place.line) > starts.size()) return text.size();
  std::size_t mark = place.line == 1 && model.checked.byte_order_mark ? kByteOrderMarkSize : 0;
  std::size_t column = place.column > 0 ? static_cast<std::size_t>(place.column) - 1 : 0;
  return std::min(text.size(), starts[place.line - 1] + mark + column);
}

bool read_document_lines(DocumentModel& model, std::string_view text, const LineIndex& lines,
                         const StopAnalysis& stop, bool at_file_start) {
  model.feed_lines = feed_lines_of(text);
  model.editor_lines = lines.starts.size();
  model.text_bytes = text.size();
  model.ends_at_control_z = std::memchr(text.data(), kControlZ, text.size()) != nullptr;
  model.checked.log.every_name = true;
  RunCounters counters;
  Analysis analysis{nullptr, counters};  // the table is made from the log afterwards
  analysis.log = &model.checked.log;
  LineReader reader = line_reader_for_bytes(text.data(), text.size());
  Placing placing{model, text, lines};
  std::int64_t pieces = 0;
  try {
    analyse_checked_lines(
        reader, analysis, model.checked,
        [&](const LinePiece& piece, std::size_t first_event) {
          place_piece(placing, piece, first_event);
          if (++pieces % kPiecesBetweenStopChecks == 0 && stop && stop()) throw Stopped{};
        },
        at_file_start);
  } catch (const Stopped&) {
    return false;
  }
  return true;
}

void index_model(DocumentModel& model) {
  model.symbols = SymbolTable{};
  model.symbols.no_line_numbers = true;  // the places are in the log
  model.names.clear();
  model.by_name.clear();
  model.by_place.clear();
  const StatementLog& log = model.checked.log;
  model.event_names.assign(log.events.size(), kUnnamed);
  // A name's node is numbered in the order the names came, as the entries of `names` are.
  std::int64_t recorded = 0;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (!event.named) continue;
    std::string_view text = event_name(log, event);
    std::uint32_t number =
        record_in_table(model.symbols, text, recorded_kind(event.keyword), event.line, recorded);
    if (number == model.names.size()) model.names.push_back({text, nullptr, 0, 0});
    model.event_names[i] = number;
    ++model.names[number].count;
  }
  for (std::size_t number = 0; number < model.names.size(); ++number) {
    model.names[number].node = &node_at(model.symbols.nodes, number);
  }
  index_names(model);
}

std::shared_ptr<DocumentModel> analyse_document(std::string_view text, const LineIndex& lines,
                                                const std::string& path, const StopAnalysis& stop) {
  if (text.size() > UINT32_MAX - 1) return nullptr;
  auto model = std::make_shared<DocumentModel>();
  model->checked.path = path;
  if (!read_document_lines(*model, text, lines, stop, true)) return nullptr;
  index_model(*model);
  return model;
}

// Finds the first name beginning after offset and walks back from there, so the latest beginning
// is tried first. With names at 10 to 14 and 12 to 14, offset 13 gives the second. A name ending
// exactly at offset is kept as second choice, so a cursor just behind a name finds it unless
// another name covers the offset. The result is an event index, or -1.
std::int64_t event_at(const DocumentModel& model, std::size_t offset) {
  auto after =
      std::upper_bound(model.by_place.begin(), model.by_place.end(), offset,
                       [&](std::size_t at, std::uint32_t i) { return at < model.spans[i].begin; });
  std::int64_t touching = -1;
  std::size_t looked = 0;
  for (auto it = after; it != model.by_place.begin() && looked < kMostOverlapping; ++looked) {
    --it;
    const Span& span = model.spans[*it];
    if (span.end > offset) return *it;
    if (span.end == offset && touching < 0) touching = *it;
  }
  return touching;
}

// Several keywords may share a kind, as EXECUTE and TRANSFER do, so the keyword cannot be told
// back from the result.
SymbolKind recorded_kind(StatementKeyword keyword) {
  switch (keyword) {
    case StatementKeyword::label:
      return SymbolKind::label;
    case StatementKeyword::jump:
      return SymbolKind::jump;
    case StatementKeyword::procedure:
      return SymbolKind::procedure;
    case StatementKeyword::call:
      return SymbolKind::call;
    case StatementKeyword::execute:
    case StatementKeyword::transfer:
      return SymbolKind::execute;
    case StatementKeyword::command:
      return SymbolKind::dos_command;
    case StatementKeyword::variable:
      return SymbolKind::variable;
    case StatementKeyword::parameter:
      return SymbolKind::parameter;
  }
  return SymbolKind::variable;
}

// Takes a line counted from 1 and gives one counted from 0, so a line outside the document gives
// the same 0 as the first line.
std::int64_t editor_line_of_feed_line(const DocumentModel& model, const LineIndex& lines,
                                      std::int64_t line) {
  if (line < 1 || static_cast<std::size_t>(line) > model.feed_lines.size()) return 0;
  return line_of_offset(lines, model.feed_lines[line - 1]);
}
