// Names at the cursor.
#include "server/names.h"

#include <algorithm>

std::optional<NameAtCursor> name_at(const DocumentModel& model, std::size_t offset) {
  std::int64_t at = occurrence_at(model, offset);
  // The index is signed so that a negative one can mean no name at the offset; it is tested before
  // the cast to unsigned.
  if (at < 0) return std::nullopt;
  auto occurrence = static_cast<std::uint32_t>(at);
  return NameAtCursor{occurrence, model.log.occurrences[occurrence].name};
}

bool declares(const Occurrence& occurrence) {
  return occurrence.kind == SymbolKind::label || occurrence.kind == SymbolKind::procedure;
}

std::optional<std::uint32_t> declaration_of(const DocumentModel& model, std::uint32_t name) {
  const SymbolNode* node = model.names[name].node;
  if (node == nullptr || node->declared_line == 0) return std::nullopt;
  for (std::uint32_t i : occurrences_of(model, name)) {
    const Occurrence& occurrence = model.log.occurrences[i];
    // Line alone is not enough, as the name may also be used on the line that declares it. Of
    // several recordings that fit, the first is returned.
    if (occurrence.kind == node->kind && occurrence.line == node->declared_line) return i;
  }
  return std::nullopt;
}

// Works by place, not by recording: when declarations are left out, a place that holds a declaring
// recording goes even if another recording of the name shares it.
std::vector<Place> places_of(const DocumentModel& model, std::uint32_t name,
                             bool with_declarations) {
  std::vector<Place> declared;
  std::vector<Place> places;
  for (std::uint32_t i : occurrences_of(model, name)) {
    const Place& place = model.places[i];
    if (!with_declarations && declares(model.log.occurrences[i])) declared.push_back(place);
    places.push_back(place);
  }
  auto same = [](const Place& a, const Place& b) { return a.begin == b.begin && a.end == b.end; };
  // std::unique drops only neighbours, so this counts on equal places standing next to each other.
  places.erase(std::unique(places.begin(), places.end(), same), places.end());
  // Also the way out when declarations are wanted, as none are gathered then.
  if (declared.empty()) return places;
  auto before = [](const Place& a, const Place& b) {
    return a.begin != b.begin ? a.begin < b.begin : a.end < b.end;
  };
  // The search below needs this very order, begin first and then end.
  std::sort(declared.begin(), declared.end(), before);
  std::erase_if(places, [&](const Place& place) {
    return std::binary_search(declared.begin(), declared.end(), place, before);
  });
  return places;
}
