// Statement classifier: the statement keywords are tried in a fixed order and the first one
// found on the line decides it, even when it then records nothing.
#include "analysis/statement_classifier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "analysis/parameter_scan.h"
#include "analysis/text_search.h"

namespace {

// The statement branches in the order they are tried: a line takes the first that applies.
enum class Branch : std::uint8_t { label, jump, procedure, call, execute, transfer, command, none };

// The keywords that may stand several times on a line, each match naming one more symbol.
// Their trailing blank is part of the match and of the step past it.
struct RepeatedKeyword {
  const char* text;
  Mark mark;
  StatementKeyword keyword;
  Branch branch;
  SymbolKind kind;
  std::int64_t RunCounters::*counter;
};

constexpr RepeatedKeyword kRepeatedKeywords[] = {
    {"CALL ", Mark::call, StatementKeyword::call, Branch::call, SymbolKind::call,
     &RunCounters::procedure_calls},
    {"EXECUTE ", Mark::execute, StatementKeyword::execute, Branch::execute, SymbolKind::execute,
     &RunCounters::exec_transfers},
    {"TRANSFER ", Mark::transfer, StatementKeyword::transfer, Branch::transfer, SymbolKind::execute,
     &RunCounters::exec_transfers},  // counted as EXECUTE
};

// A branch's verdict: the position the parameter and variable scan starts from, or empty when
// the line is done without a scan.
using ScanFrom = std::optional<int>;

// How a line's statement branch ended, which a check run needs to tell whether a keyword at the
// line's end would have counted with its blank.
struct Taken {
  ScanFrom scan_from;
  Branch branch;
  bool search_open = false;  // a repeated keyword's search ran out of matches, rather than being
                             // voided by the guard or stopped by the blank-before rule
  bool dos_command = false;  // the whole line was recorded as one DOS command
};

int length_of(const char* text) { return static_cast<int>(std::strlen(text)); }

}  // namespace

// A remark starts with an apostrophe. COMMENT is a remark only as the whole line, terminator
// compared too: the last line of a file without a final line feed. With its line feed, or with
// anything behind it, it is an ordinary line.
bool is_comment_line(const char* line) {
  return line[0] == '\'' || std::strcmp(line, "COMMENT") == 0;
}

namespace {

// is_comment_line for a line whose length the marks give: no comparison on the common line.
bool is_marked_comment(const char* line, const LineMarks& marks) {
  return line[0] == '\'' || (marks.length == 7 && std::memcmp(line, "COMMENT", 7) == 0);
}

// The name behind a keyword: the word read from `scan_position` of the normalised `line`.
struct NameAt {
  const char* line;
  int scan_position;
  StatementKeyword keyword;
};

// Where the word read from `at` begins: past the white space that read_word passes over.
int word_column(const NameAt& at) {
  int column = at.scan_position;
  while (is_white_space(static_cast<unsigned char>(at.line[column]))) ++column;
  return column;
}

// A keyword with no word behind it records nothing: the name buffer would still hold an earlier
// line's name. A check run's log hears of it all the same.
void record_word(Analysis& analysis, const NameAt& at, SymbolKind kind, std::int64_t line_number,
                 std::int64_t RunCounters::*counter) {
  int length = read_word(at.line + at.scan_position, analysis.name_buffer);
  if (analysis.log != nullptr) {
    log_statement(*analysis.log, at.keyword, length > 0 ? analysis.name_buffer : nullptr,
                  word_column(at), line_number);
  }
  if (length == 0) return;
  record_name(analysis, {analysis.name_buffer, static_cast<std::size_t>(length)}, kind, line_number,
              counter);
}

// LABEL and PROCEDURE stand at the start of the line, and the one byte behind them is skipped
// unseen: LABELS ARE FUN declares ARE.
Taken declaration(Analysis& analysis, const char* line, int skip, StatementKeyword keyword,
                  Branch branch, SymbolKind kind, std::int64_t line_number,
                  std::int64_t RunCounters::*counter) {
  int scan_position = std::min(skip, length_of(line));
  record_word(analysis, {line, scan_position, keyword}, kind, line_number, counter);
  return {scan_position, branch};
}

// Only the first JUMP counts, and whatever stands before it: XJUMP Y jumps to Y.
Taken jump(Analysis& analysis, const char* line, const LineMarks& marks, int at,
           std::int64_t line_number) {
  if (marked_between(marks, Mark::guard, 0, at)) return {std::nullopt, Branch::jump};
  int scan_position = at + length_of("JUMP ");
  record_word(analysis, {line, scan_position, StatementKeyword::jump}, SymbolKind::jump,
              line_number, &RunCounters::label_jumps);
  return {scan_position, Branch::jump};
}

// Every further match is sought behind the previous one and is not guard-tested again. A match
// must start the searched text or follow a blank (a tab does not do), else the search stops.
Taken repeated(Analysis& analysis, const char* line, const LineMarks& marks, int first,
               const RepeatedKeyword& keyword, std::int64_t line_number) {
  if (marked_between(marks, Mark::guard, 0, first)) return {std::nullopt, keyword.branch};
  const int step = length_of(keyword.text);
  int scan_position = 0;
  for (int at = first; at != kNoMark; at = next_mark(marks, keyword.mark, scan_position)) {
    if (at > scan_position && line[at - 1] != ' ') return {scan_position, keyword.branch};
    scan_position = at + step;
    record_word(analysis, {line, scan_position, keyword.keyword}, keyword.kind, line_number,
                keyword.counter);
  }
  return {scan_position, keyword.branch, true};
}

// The DOS command is the whole line less its last byte, which is the line feed unless the file
// ended without one. A COMMAND glued to what stands before it (RUNCOMMAND) records nothing.
Taken command(Analysis& analysis, const char* line, const LineMarks& marks, int at,
              std::int64_t line_number) {
  if (marked_between(marks, Mark::guard, 0, at)) return {std::nullopt, Branch::command};
  if (at > 0 && line[at - 1] != ' ') return {0, Branch::command};
  const int length = marks.length;
  std::memcpy(analysis.name_buffer, line, length - 1);
  analysis.name_buffer[length - 1] = '\0';
  if (analysis.log != nullptr && analysis.log->every_name) {
    log_statement(*analysis.log, StatementKeyword::command, analysis.name_buffer, 0, line_number);
  }
  record_name(analysis, {analysis.name_buffer, static_cast<std::size_t>(length - 1)},
              SymbolKind::dos_command, line_number, &RunCounters::dos_commands);
  return {0, Branch::command, false, true};
}

// True when a name that the line's events from `first_event` on recorded ends at `end`: a
// keyword there is (the end of) that name, as in CALL CALL or PROCEDURE JUMP.
bool name_ends_at(const StatementLog& log, std::size_t first_event, int end) {
  for (std::size_t i = first_event; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (event.named && event.column + static_cast<int>(event.name_size) == end) return true;
  }
  return false;
}

// A keyword that ends the line without the blank it needs is no keyword, so the line records
// nothing for it; a check run's log hears of it as a keyword with no name, since a JUMP at the
// end of a line is meant as one. It is told where the line, given that blank, would take it
// for a keyword: as the first match of a branch tried before the one the line took (JUMP
// before PROCEDURE, CALL before EXECUTE or COMMAND), which passes the guard test, or as one
// more match of the repeated keyword that took the line, whose search had not stopped (CALL A
// CALL). Behind a branch tried first it would not count: a second JUMP is not sought, and
// CALL A EXECUTE never looks for EXECUTE. JUMP counts glued to what stands before it, as it
// does with its blank; the others only at the start of the line or behind a blank.
void log_keyword_ending_line(Analysis& analysis, const char* line, std::int64_t line_number,
                             const Taken& taken, std::size_t first_event) {
  struct Bare {
    const char* text;
    StatementKeyword keyword;
    Branch branch;
  };
  static constexpr Bare kBare[] = {
      {"JUMP", StatementKeyword::jump, Branch::jump},
      {"CALL", StatementKeyword::call, Branch::call},
      {"EXECUTE", StatementKeyword::execute, Branch::execute},
      {"TRANSFER", StatementKeyword::transfer, Branch::transfer},
  };
  // A DOS command's line is its name, whatever keyword ends it: COMMAND.COM /C JUMP.
  if (taken.dos_command) return;
  int end = length_of(line);
  if (end > 0 && line[end - 1] == '\n') --end;
  for (const Bare& bare : kBare) {
    int at = end - length_of(bare.text);
    if (at < 0 || std::memcmp(line + at, bare.text, end - at) != 0) continue;
    if (bare.branch != Branch::jump && at > 0 && line[at - 1] != ' ') continue;
    bool first_match = taken.branch > bare.branch;
    bool further_match = taken.branch == bare.branch && taken.search_open;
    if (!first_match && !further_match) continue;
    if (first_match && is_guarded(line, at) == kGuarded) continue;
    if (name_ends_at(*analysis.log, first_event, end)) continue;
    log_statement(*analysis.log, bare.keyword, nullptr, end, line_number);
  }
}

// Tries the statement keywords in their order; the first one found decides the line.
Taken take_branch(Analysis& analysis, const char* line, const LineMarks& marks,
                  std::int64_t line_number) {
  if (starts_with(line, "LABEL")) {
    return declaration(analysis, line, 6, StatementKeyword::label, Branch::label, SymbolKind::label,
                       line_number, &RunCounters::labels_named);
  }
  // JUMP is tried before PROCEDURE: PROCEDURE JUMP X is a jump.
  if (int at = next_mark(marks, Mark::jump, 0); at != kNoMark) {
    return jump(analysis, line, marks, at, line_number);
  }
  if (starts_with(line, "PROCEDURE")) {
    return declaration(analysis, line, 10, StatementKeyword::procedure, Branch::procedure,
                       SymbolKind::procedure, line_number, &RunCounters::procedures_named);
  }
  for (const RepeatedKeyword& keyword : kRepeatedKeywords) {
    if (int at = next_mark(marks, keyword.mark, 0); at != kNoMark) {
      return repeated(analysis, line, marks, at, keyword, line_number);
    }
  }
  if (int at = next_mark(marks, Mark::command, 0); at != kNoMark) {
    return command(analysis, line, marks, at, line_number);
  }
  return {0, Branch::none};
}

}  // namespace

std::optional<int> classify_statement(Analysis& analysis, const char* line, const LineMarks& marks,
                                      std::int64_t line_number) {
  if (analysis.log == nullptr) return take_branch(analysis, line, marks, line_number).scan_from;
  std::size_t first_event = analysis.log->events.size();
  Taken taken = take_branch(analysis, line, marks, line_number);
  log_keyword_ending_line(analysis, line, line_number, taken, first_event);
  return taken.scan_from;
}

void classify_line(Analysis& analysis, char* line, std::int64_t line_number) {
  LineMarks marks;
  normalise_and_mark(line, marks);
  if (is_marked_comment(line, marks)) return;
  std::optional<int> scan_position = classify_statement(analysis, line, marks, line_number);
  if (scan_position) {
    scan_parameters_and_variables(analysis, line, marks, *scan_position, line_number);
  }
}
