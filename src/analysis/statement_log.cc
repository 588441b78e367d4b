// The statement log of a check, tags or references run.
#include "analysis/statement_log.h"

#include <cstring>

// Appends names end to end in one string without separators and keeps offsets in the events, so
// growth of the string leaves earlier events valid: A then BC gives "ABC" with starts 0 and 1.
void log_statement(StatementLog& log, StatementKeyword keyword, const char* name, int column,
                   std::int64_t line) {
  // The start is taken before the append; a nameless event keeps size 0.
  StatementEvent event{line, log.names.size(), 0, column, keyword, name != nullptr};
  if (name != nullptr) {
    event.name_size = std::strlen(name);
    log.names.append(name, event.name_size);
  }
  log.events.push_back(event);
}

// The view points into the log's string, so a later log_statement may invalidate it.
std::string_view event_name(const StatementLog& log, const StatementEvent& event) {
  return std::string_view(log.names).substr(event.name_start, event.name_size);
}

const char* keyword_text(StatementKeyword keyword) {
  switch (keyword) {
    case StatementKeyword::label:
      return "LABEL";
    case StatementKeyword::jump:
      return "JUMP";
    case StatementKeyword::procedure:
      return "PROCEDURE";
    case StatementKeyword::call:
      return "CALL";
    case StatementKeyword::execute:
      return "EXECUTE";
    case StatementKeyword::transfer:
      return "TRANSFER";
    case StatementKeyword::command:
      return "COMMAND";
    case StatementKeyword::variable:
    case StatementKeyword::parameter:
      return "";
  }
  return "";
}
