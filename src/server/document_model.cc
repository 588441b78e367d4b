// The analysis of a document, through the program's own line reader and statement analysis,
// with the statement log and the occurrence log attached. Each line's recordings are placed in
// the document as soon as the line is analysed, while its normalised text is at hand.
#include "server/document_model.h"

#include <algorithm>
#include <cstring>

#include "analysis/statement_classifier.h"
#include "analysis/text_search.h"
#include "driver/line_reader.h"

namespace {

constexpr std::int64_t kLinesBetweenStopChecks = 2048;
constexpr std::size_t kMostOverlapping = 512;  // names a search for the innermost looks through

// The offset behind `count` bytes of `text` from `at`, carriage returns passed over unseen, as
// the line reader drops them.
std::size_t advance(std::string_view text, std::size_t at, std::size_t count) {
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

// The place of `size` bytes at `column` of the normalised line of `piece`.
Place place_in_piece(std::string_view text, const Piece& piece, int column, std::size_t size) {
  std::size_t begin = advance(text, piece.start, static_cast<std::size_t>(column) + piece.shift);
  while (begin < text.size() && text[begin] == '\r') ++begin;
  std::size_t end = advance(text, begin, size);
  return {static_cast<std::uint32_t>(begin), static_cast<std::uint32_t>(end)};
}

int leading_white_space(const char* line) {
  int count = 0;
  while (is_white_space(static_cast<unsigned char>(line[count]))) ++count;
  return count;
}

// Where the keyword of an event stands: last on the normalised line before the event's name (or
// before its column, for a keyword with nothing behind it).
Place keyword_place(std::string_view text, const Piece& piece, const char* line,
                    const StatementEvent& event) {
  std::string_view before(line, static_cast<std::size_t>(event.column));
  std::string_view keyword = keyword_text(event.keyword);
  std::size_t at = before.rfind(keyword);
  if (at == std::string_view::npos) return place_in_piece(text, piece, event.column, 0);
  return place_in_piece(text, piece, static_cast<int>(at), keyword.size());
}

// What one line's analysis added: its recordings and events, placed.
void place_line(DocumentModel& model, std::string_view text, const LineIndex& lines,
                const char* line, std::size_t first_occurrence, std::size_t first_event) {
  const Piece& piece = model.pieces.back();
  for (std::size_t i = first_occurrence; i < model.log.occurrences.size(); ++i) {
    const Occurrence& occurrence = model.log.occurrences[i];
    std::size_t size = occurrence_name(model.log, occurrence).size();
    model.places.push_back(place_in_piece(text, piece, occurrence.column, size));
  }
  auto& events = model.checked.log.events;
  for (std::size_t i = first_event; i < events.size(); ++i) {
    const StatementEvent& event = events[i];
    Place keyword = keyword_place(text, piece, line, event);
    model.keyword_places.push_back(keyword);
    // An event with no name is shown on its keyword.
    Place place =
        event.named ? place_in_piece(text, piece, event.column, event.name_size) : keyword;
    model.event_places.push_back(place);
    events[i].line = line_of_offset(lines, place.begin) + 1;
  }
}

void index_names(DocumentModel& model) {
  std::size_t name_count = model.log.names.size();
  model.names.assign(name_count, NameEntry{nullptr, 0, 0});
  for (const Occurrence& occurrence : model.log.occurrences) ++model.names[occurrence.name].count;
  std::uint32_t first = 0;
  for (std::size_t name = 0; name < name_count; ++name) {
    NameEntry& entry = model.names[name];
    entry.first = first;
    first += entry.count;
    const char* text = model.log.names[name]->c_str();
    entry.node = find_name_slot(model.symbols.index, text, name_key(text)).node;
  }
  model.by_name.resize(model.log.occurrences.size());
  std::vector<std::uint32_t> filled(name_count, 0);
  for (std::size_t i = 0; i < model.log.occurrences.size(); ++i) {
    std::uint32_t name = model.log.occurrences[i].name;
    model.by_name[model.names[name].first + filled[name]++] = static_cast<std::uint32_t>(i);
  }
  model.by_place.resize(model.places.size());
  for (std::size_t i = 0; i < model.by_place.size(); ++i) {
    model.by_place[i] = static_cast<std::uint32_t>(i);
  }
  // The lines' recordings come in the order of the lines, and each line's names lie within its
  // piece, so sorting each line's recordings sorts them all. Of two names that begin together,
  // the shorter comes last, where a search from behind meets it first.
  auto before = [&](std::uint32_t a, std::uint32_t b) {
    const Place& x = model.places[a];
    const Place& y = model.places[b];
    return x.begin != y.begin ? x.begin < y.begin : x.end > y.end;
  };
  const auto& occurrences = model.log.occurrences;
  for (std::size_t first = 0; first < occurrences.size();) {
    std::size_t last = first + 1;
    while (last < occurrences.size() && occurrences[last].line == occurrences[first].line) ++last;
    if (last - first > 1) {
      std::sort(model.by_place.begin() + static_cast<std::ptrdiff_t>(first),
                model.by_place.begin() + static_cast<std::ptrdiff_t>(last), before);
    }
    first = last;
  }
}

}  // namespace

std::shared_ptr<const DocumentModel> analyse_document(std::string_view text, const LineIndex& lines,
                                                      const StopAnalysis& stop) {
  auto model = std::make_shared<DocumentModel>();
  if (text.size() > UINT32_MAX - 1) return nullptr;
  model->symbols.no_line_numbers = true;  // the places are in the occurrence log
  model->symbols.defer_order = true;      // and the nodes are found through the index
  Analysis analysis{model->symbols, model->counters};
  analysis.log = &model->checked.log;
  analysis.occurrences = &model->log;
  LineReader reader = line_reader_for_bytes(text.data(), text.size());
  char line[kLineBufferSize];
  char raw[kLineBufferSize];
  for (std::int64_t number = 1;; ++number) {
    auto start = static_cast<std::uint32_t>(reader.begin);
    if (read_line(reader, line) != ReadStatus::line) break;
    std::memcpy(raw, line, std::strlen(line) + 1);
    model->pieces.push_back({start, static_cast<std::uint8_t>(leading_white_space(raw))});
    std::size_t first_occurrence = model->log.occurrences.size();
    std::size_t first_event = model->checked.log.events.size();
    classify_line(analysis, line, number);
    if (model->checked.log.events.size() != first_event) {
      note_written_names(model->checked, first_event, raw, line);
    }
    place_line(*model, text, lines, line, first_occurrence, first_event);
    if (is_comment_line(line)) {
      std::int64_t editor_line = line_of_offset(lines, start);
      auto& comments = model->comment_lines;
      if (comments.empty() || comments.back() != editor_line) comments.push_back(editor_line);
    }
    if (number % kLinesBetweenStopChecks == 0 && stop && stop()) return nullptr;
  }
  index_names(*model);
  return model;
}

std::int64_t occurrence_at(const DocumentModel& model, std::size_t offset) {
  auto after =
      std::upper_bound(model.by_place.begin(), model.by_place.end(), offset,
                       [&](std::size_t at, std::uint32_t i) { return at < model.places[i].begin; });
  std::int64_t touching = -1;
  std::size_t looked = 0;
  for (auto it = after; it != model.by_place.begin() && looked < kMostOverlapping; ++looked) {
    --it;
    const Place& place = model.places[*it];
    if (place.end > offset) return *it;
    if (place.end == offset && touching < 0) touching = *it;
  }
  return touching;
}

std::int64_t editor_line_of_piece(const DocumentModel& model, const LineIndex& lines,
                                  std::int64_t number) {
  if (number < 1 || static_cast<std::size_t>(number) > model.pieces.size()) return 0;
  return line_of_offset(lines, model.pieces[number - 1].start);
}
