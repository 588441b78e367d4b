// The declarations files that govern the documents' folders, found and read as a check run finds
// and reads them; what a check would tell of one that cannot be used is kept for the diagnostics
// instead of being printed.
#include "server/session.h"

const SessionFolder& folder_declarations(Session& session, const std::string& folder) {
  auto [entry, is_new] = session.folders.try_emplace(folder);
  if (!is_new) return entry->second;
  entry->second.state = read_governing_declarations(folder, nullptr);
  if (entry->second.state.broken) log_line(session.log, entry->second.state.error);
  return entry->second;
}
