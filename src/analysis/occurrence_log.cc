// The occurrence log of a language server's analysis.
#include "analysis/occurrence_log.h"

// Finds or assigns the name's id, then appends an occurrence that carries the id instead of the
// text.
void log_occurrence(OccurrenceLog& log, const char* name, SymbolKind kind, int column,
                    std::int64_t line) {
  auto entry = log.ids.find(name);
  if (entry == log.ids.end()) {
    entry = log.ids.emplace(name, static_cast<std::uint32_t>(log.names.size())).first;
    // Rehashing leaves the map's keys in place, so the pointer stays valid; pushing after the
    // emplace makes the id this entry's index.
    log.names.push_back(&entry->first);
  }
  log.occurrences.push_back({line, entry->second, static_cast<std::uint8_t>(column), kind});
}
