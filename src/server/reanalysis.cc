// Reading a document again from the line an edit begins on. The analysis of a line depends on
// nothing before it but its number, and a byte-order mark on the first: a line feed starts the
// reader afresh, and a line longer than 254 bytes is cut into pieces from its own start. What
// crosses lines is a next-line suppression, which waits for the next statement line, and a
// Ctrl-Z, which ends the data. So the lines between the unchanged bytes are read as a document
// of their own, and their records take the place of the old ones; the records behind them move
// by the bytes and lines the edit added or took away.
#include "server/reanalysis.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "reading/line_reader.h"

namespace {

constexpr std::int64_t kToTheEnd = std::numeric_limits<std::int64_t>::max();

// What is read again: the bytes from `begin` to before `end` of the new text, which were those
// up to `old_end` of the old one. Both begin a line; `end` is behind a line feed or the text's.
struct Region {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t old_end = 0;
  std::int64_t first_line = 1;  // the line (from 1) at `begin`
  bool to_the_end = false;
};

std::size_t line_start_before(std::string_view text, std::size_t at) {
  while (at > 0 && text[at - 1] != '\n') --at;
  return at;
}

std::size_t line_end_from(std::string_view text, std::size_t at) {
  const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
  return feed == nullptr
             ? text.size()
             : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1;
}

std::int64_t line_starting_at(const DocumentModel& model, std::size_t offset) {
  auto at = std::lower_bound(model.feed_lines.begin(), model.feed_lines.end(), offset);
  return static_cast<std::int64_t>(at - model.feed_lines.begin()) + 1;
}

// Back to the line of the earliest next-line suppression whose statement line the region may
// change: one that waits for a line at or behind the region's first, or for none yet.
void take_in_waiting_suppressions(const DocumentModel& old, Region& region) {
  for (const Suppression& entry : old.checked.suppressions) {
    if (entry.line >= region.first_line) break;
    if (entry.whole_file || (entry.target_line != 0 && entry.target_line < region.first_line)) {
      continue;
    }
    region.first_line = entry.line;
    region.begin = old.feed_lines[static_cast<std::size_t>(entry.line - 1)];
    return;
  }
}

void set_end(Region& region, std::string_view text, std::size_t end, std::size_t old_size) {
  region.end = end;
  region.to_the_end = end == text.size();
  region.old_end = end - text.size() + old_size;
}

Span shifted(Span span, std::int64_t by) {
  if (span.begin == 0 && span.end == 0) return span;  // no place at all
  return {static_cast<std::uint32_t>(span.begin + by), static_cast<std::uint32_t>(span.end + by)};
}

// Replaces the elements from `first` to before `last` of `into` with those of `with`, each
// passed through `fresh`, and passes the elements behind them through `moved`.
template <typename T, typename Fresh, typename Moved>
void splice(std::vector<T>& into, std::size_t first, std::size_t last, const std::vector<T>& with,
            Fresh fresh, Moved moved) {
  // Room for a few more edits' growth, never the doubling that insert would take.
  std::size_t needed = into.size() - (last - first) + with.size();
  if (needed > into.capacity()) into.reserve(needed + needed / 8);
  for (std::size_t i = last; i < into.size(); ++i) moved(into[i]);
  into.erase(into.begin() + static_cast<std::ptrdiff_t>(first),
             into.begin() + static_cast<std::ptrdiff_t>(last));
  into.insert(into.begin() + static_cast<std::ptrdiff_t>(first), with.begin(), with.end());
  for (std::size_t i = first; i < first + with.size(); ++i) fresh(into[i]);
}

template <typename T, typename Key>
std::size_t first_at_or_after(const std::vector<T>& items, std::int64_t value, Key key) {
  return static_cast<std::size_t>(
      std::partition_point(items.begin(), items.end(),
                           [&](const T& item) { return key(item) < value; }) -
      items.begin());
}

// How the lines and bytes behind the region move.
struct Shifts {
  std::int64_t lines = 0;
  std::int64_t bytes = 0;
  std::int64_t editor_lines = 0;
};

// The suppressions of the region's lines, and the next-line ones that still wait for theirs.
void splice_suppressions(CheckedFile& into, const CheckedFile& piece, const Region& region,
                         std::int64_t old_last, const Shifts& shifts) {
  std::int64_t line_base = region.first_line - 1;
  auto by_suppression_line = [](const Suppression& entry) { return entry.line; };
  auto& suppressions = into.suppressions;
  splice(
      suppressions, first_at_or_after(suppressions, region.first_line, by_suppression_line),
      first_at_or_after(suppressions, old_last, by_suppression_line), piece.suppressions,
      [&](Suppression& entry) {
        entry.line += line_base;
        if (entry.target_line != 0) entry.target_line += line_base;
      },
      [&](Suppression& entry) {
        entry.line += shifts.lines;
        if (entry.target_line != 0) entry.target_line += shifts.lines;
      });
  into.waiting_suppressions.clear();
  for (std::size_t i = 0; i < suppressions.size(); ++i) {
    if (!suppressions[i].whole_file && suppressions[i].target_line == 0) {
      into.waiting_suppressions.push_back(i);
    }
  }
}

void splice_log(CheckedFile& into, const CheckedFile& piece, const Region& region,
                std::int64_t old_last, const Shifts& shifts) {
  auto& events = into.log.events;
  auto by_line = [](const StatementEvent& event) { return event.line; };
  std::size_t first = first_at_or_after(events, region.first_line, by_line);
  std::size_t last = first_at_or_after(events, old_last, by_line);
  std::string& names = into.log.names;
  std::size_t names_first = first < events.size() ? events[first].name_start : names.size();
  std::size_t names_last = last < events.size() ? events[last].name_start : names.size();
  auto name_shift = static_cast<std::int64_t>(piece.log.names.size()) -
                    static_cast<std::int64_t>(names_last - names_first);
  auto event_shift =
      static_cast<std::int64_t>(piece.log.events.size()) - static_cast<std::int64_t>(last - first);
  std::int64_t line_base = region.first_line - 1;
  splice(
      events, first, last, piece.log.events,
      [&](StatementEvent& event) {
        event.line += line_base;
        event.name_start += names_first;
      },
      [&](StatementEvent& event) {
        event.line += shifts.lines;
        event.name_start =
            static_cast<std::size_t>(static_cast<std::int64_t>(event.name_start) + name_shift);
      });
  std::size_t names_needed = names.size() - (names_last - names_first) + piece.log.names.size();
  if (names_needed > names.capacity()) names.reserve(names_needed + names_needed / 8);
  names.replace(names_first, names_last - names_first, piece.log.names);
  splice(
      into.columns, first, last, piece.columns, [](std::int64_t&) {}, [](std::int64_t&) {});
  auto& written = into.written_names;
  auto by_event = [](const auto& entry) { return static_cast<std::int64_t>(entry.first); };
  splice(
      written, first_at_or_after(written, static_cast<std::int64_t>(first), by_event),
      first_at_or_after(written, static_cast<std::int64_t>(last), by_event), piece.written_names,
      [&](auto& entry) { entry.first += first; },
      [&](auto& entry) {
        entry.first =
            static_cast<std::size_t>(static_cast<std::int64_t>(entry.first) + event_shift);
      });
  splice_suppressions(into, piece, region, old_last, shifts);
  if (region.begin == 0) into.byte_order_mark = piece.byte_order_mark;
}

void splice_places(DocumentModel& into, const DocumentModel& piece, const Region& region,
                   std::size_t first, std::size_t last, const Shifts& shifts) {
  auto at_region = [&](Span& span) {
    span = shifted(span, static_cast<std::int64_t>(region.begin));
  };
  auto behind = [&](Span& span) { span = shifted(span, shifts.bytes); };
  splice(into.spans, first, last, piece.spans, at_region, behind);
  splice(into.keyword_spans, first, last, piece.keyword_spans, at_region, behind);
}

void splice_lines(DocumentModel& into, const DocumentModel& piece, const Region& region,
                  std::int64_t old_last, std::int64_t first_editor_line,
                  std::int64_t old_last_editor_line, const Shifts& shifts) {
  std::vector<std::uint32_t> starts = piece.feed_lines;
  if (!region.to_the_end) starts.pop_back();  // the line behind the region, which is kept
  std::size_t first = static_cast<std::size_t>(region.first_line - 1);
  std::size_t last =
      region.to_the_end ? into.feed_lines.size() : static_cast<std::size_t>(old_last - 1);
  splice(
      into.feed_lines, first, last, starts,
      [&](std::uint32_t& start) { start += static_cast<std::uint32_t>(region.begin); },
      [&](std::uint32_t& start) { start = static_cast<std::uint32_t>(start + shifts.bytes); });
  auto& comments = into.comment_lines;
  auto itself = [](std::int64_t line) { return line; };
  splice(
      comments, first_at_or_after(comments, first_editor_line, itself),
      first_at_or_after(comments, old_last_editor_line, itself), piece.comment_lines,
      [&](std::int64_t& line) { line += first_editor_line; },
      [&](std::int64_t& line) { line += shifts.editor_lines; });
}

// A model that holds what `model` read line by line, for a stale model something else holds.
std::shared_ptr<DocumentModel> copy_of_records(const DocumentModel& model) {
  auto copy = std::make_shared<DocumentModel>();
  copy->checked = model.checked;
  copy->feed_lines = model.feed_lines;
  copy->spans = model.spans;
  copy->keyword_spans = model.keyword_spans;
  copy->comment_lines = model.comment_lines;
  copy->editor_lines = model.editor_lines;
  copy->text_bytes = model.text_bytes;
  return copy;
}

}  // namespace

std::shared_ptr<DocumentModel> reanalyse_document(StaleModel& stale, std::string_view text,
                                                  const LineIndex& lines, const std::string& path,
                                                  const StopAnalysis& stop) {
  if (stale.model == nullptr || stale.model->ends_at_control_z ||
      std::memchr(text.data(), '\x1A', text.size()) != nullptr || text.size() > UINT32_MAX - 1) {
    stale = {};
    return analyse_document(text, lines, path, stop);
  }
  const DocumentModel& old = *stale.model;
  std::size_t old_size = old.text_bytes;
  std::size_t prefix = std::min(stale.same_prefix, std::min(text.size(), old_size));
  std::size_t suffix = std::min(stale.same_suffix, std::min(text.size(), old_size) - prefix);
  Region region;
  region.begin = line_start_before(text, prefix);
  region.first_line = line_starting_at(old, region.begin);
  take_in_waiting_suppressions(old, region);
  set_end(region, text, line_end_from(text, text.size() - suffix), old_size);
  DocumentModel piece;
  for (;;) {
    piece = DocumentModel{};
    std::string_view lines_read = text.substr(region.begin, region.end - region.begin);
    if (!read_document_lines(piece, lines_read, index_lines(lines_read), stop, region.begin == 0)) {
      return nullptr;
    }
    // A suppression still waiting finds its statement line further on.
    if (piece.checked.waiting_suppressions.empty() || region.to_the_end) break;
    set_end(region, text, line_end_from(text, region.end), old_size);
  }
  std::shared_ptr<DocumentModel> model =
      stale.model.use_count() == 1 ? stale.model : copy_of_records(*stale.model);
  stale = {};
  std::int64_t old_last = region.to_the_end ? kToTheEnd : line_starting_at(*model, region.old_end);
  Shifts shifts;
  shifts.bytes = static_cast<std::int64_t>(text.size()) - static_cast<std::int64_t>(old_size);
  shifts.editor_lines = static_cast<std::int64_t>(lines.starts.size()) -
                        static_cast<std::int64_t>(model->editor_lines);
  shifts.lines = static_cast<std::int64_t>(piece.feed_lines.size()) - 1 -
                 (region.to_the_end ? 0 : old_last - region.first_line);
  std::int64_t first_editor_line = line_of_offset(lines, region.begin);
  std::int64_t old_last_editor_line =
      region.to_the_end ? kToTheEnd : line_of_offset(lines, region.end) - shifts.editor_lines;
  auto by_line = [](const StatementEvent& event) { return event.line; };
  std::size_t first = first_at_or_after(model->checked.log.events, region.first_line, by_line);
  std::size_t last = first_at_or_after(model->checked.log.events, old_last, by_line);
  splice_places(*model, piece, region, first, last, shifts);
  splice_log(model->checked, piece.checked, region, old_last, shifts);
  splice_lines(*model, piece, region, old_last, first_editor_line, old_last_editor_line, shifts);
  model->editor_lines = lines.starts.size();
  model->text_bytes = text.size();
  model->checked.path = path;
  index_model(*model);
  return model;
}
