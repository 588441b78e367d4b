// Names at the cursor.
#include "server/cursor_name.h"

#include <algorithm>

// Maps a text offset to the event and name recorded there, and finds a name's declaration and
// spans by walking its events. Results are indexes and spans of the model passed in, so they mean
// nothing in another model.
std::optional<NameAtCursor> name_at(const DocumentModel& model, std::size_t offset) {
  std::int64_t at = event_at(model, offset);
  if (at < 0) return std::nullopt;
  auto event = static_cast<std::uint32_t>(at);
  return NameAtCursor{event, model.event_names[event]};
}

bool declares(const StatementEvent& event) {
  return event.keyword == StatementKeyword::label || event.keyword == StatementKeyword::procedure;
}

std::optional<std::uint32_t> declaration_of(const DocumentModel& model, std::uint32_t name) {
  const SymbolNode* node = model.names[name].node;
  if (node == nullptr || node->declared_line == 0) return std::nullopt;
  // Both kind and line must match; the first such event wins.
  for (std::uint32_t i : events_of(model, name)) {
    const StatementEvent& event = model.checked.log.events[i];
    if (recorded_kind(event.keyword) == node->kind && event.line == node->declared_line) return i;
  }
  return std::nullopt;
}

std::vector<Span> spans_of(const DocumentModel& model, std::uint32_t name, bool with_declarations) {
  std::vector<Span> declared;
  std::vector<Span> spans;
  for (std::uint32_t i : events_of(model, name)) {
    const Span& span = model.spans[i];
    if (!with_declarations && declares(model.checked.log.events[i])) declared.push_back(span);
    spans.push_back(span);
  }
  auto same = [](const Span& a, const Span& b) { return a.begin == b.begin && a.end == b.end; };
  // Only neighbours are compared, so repeats of a span must be adjacent.
  spans.erase(std::unique(spans.begin(), spans.end(), same), spans.end());
  if (declared.empty()) return spans;
  auto before = [](const Span& a, const Span& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  };
  std::sort(declared.begin(), declared.end(), before);
  // Removal goes by span, not by event: LABEL $L1 records its name twice on one span, and both
  // recordings must go even if only one declares. The search needs the order that the sort used.
  std::erase_if(spans, [&](const Span& span) {
    return std::binary_search(declared.begin(), declared.end(), span, before);
  });
  return spans;
}
