// The occurrence log of a language server's analysis.
#include "analysis/occurrence_log.h"

void log_occurrence(OccurrenceLog& log, const char* name, SymbolKind kind, int column,
                    std::int64_t line) {
  auto [entry, is_new] = log.ids.try_emplace(name, static_cast<std::uint32_t>(log.names.size()));
  if (is_new) log.names.push_back(&entry->first);
  log.occurrences.push_back({line, entry->second, static_cast<std::uint8_t>(column), kind});
}
