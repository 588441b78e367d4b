// What a check, tags or references run asks of the analysis beyond the symbol table: every name
// that a statement keyword gives, in the order the analysis meets them, and for a references run
// every other name the table records too. A report run keeps no log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The statement keywords that name a label, a procedure or a project file; then the names that
// only a log of every name hears of: a COMMAND line, a variable and a parameter.
enum class StatementKeyword : std::uint8_t {
  label,
  jump,
  procedure,
  call,
  execute,
  transfer,
  command,
  variable,
  parameter,
};

// One keyword met on a line, with the name that stood behind it.
struct StatementEvent {
  std::int64_t line;       // the line number the analysis was given for the line
  std::size_t name_start;  // where the name begins in StatementLog::names
  std::size_t name_size;   // 0 when nothing stood behind the keyword
  int column;  // where the name begins in the normalised line (its end when there is none)
  StatementKeyword keyword;
  bool named;  // false when nothing stood behind the keyword, so nothing was recorded
};

struct StatementLog {
  std::vector<StatementEvent> events;  // in the order the analysis met them
  std::string names;                   // the events' names, one after another
  // Set by a references run: the log then hears of every recording of the symbol table, the
  // COMMAND lines, variables and parameters too, so that it lists what the report lists.
  bool every_name = false;
};

// Appends one event; `name` is null when nothing stood behind the keyword.
void log_statement(StatementLog& log, StatementKeyword keyword, const char* name, int column,
                   std::int64_t line);

// The name that `event` of `log` gave.
std::string_view event_name(const StatementLog& log, const StatementEvent& event);

// The keyword as the file spells it, in capitals; empty for a variable and a parameter, which no
// keyword names.
const char* keyword_text(StatementKeyword keyword);
