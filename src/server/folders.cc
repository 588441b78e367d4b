// The declarations files of the documents' folders, read as a check run reads them; what a check
// would tell of one that cannot be used is kept for the diagnostics instead of being printed.
#include <cstdio>

#include "server/session.h"

const SessionFolder& folder_declarations(Session& session, const std::string& folder) {
  auto [entry, is_new] = session.folders.try_emplace(folder);
  if (!is_new) return entry->second;
  RunEnvironment environment;
  std::FILE* told = std::tmpfile();
  if (told == nullptr) {
    // Nowhere to hear what is wrong with it: the documents are checked without it.
    log_line(session.log, "no temporary file for the declarations of " + folder);
    return entry->second;
  }
  environment.err = told;
  entry->second.state = read_folder_declarations(folder, environment);
  std::rewind(told);
  char block[4096];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, told)) > 0;) {
    entry->second.error.append(block, got);
  }
  std::fclose(told);
  if (!entry->second.error.empty()) log_line(session.log, entry->second.error);
  return entry->second;
}
