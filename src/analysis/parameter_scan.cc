// Parameter and variable scan. A parameter is "%" and the byte after it, whatever that byte is;
// a variable is a word that begins with "$", cut at its first byte outside the name set.
#include "analysis/parameter_scan.h"

#include <cstring>

#include "analysis/text_search.h"

namespace {

// The first `byte` of the normalised `line` at or after `from`, or kNoMark. The C library's
// strchr takes many bytes at a step, faster than the marks' pass takes them one by one.
int find_byte(const char* line, char byte, int from) {
  const char* at = std::strchr(line + from, byte);
  return at == nullptr ? kNoMark : static_cast<int>(at - line);
}

// "%" and "$" belong to a variable name: $A_1%2 and $A$B stay whole.
bool is_variable_name_byte(unsigned char byte) {
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
         byte == '%' || byte == '$';
}

// A references run's log hears of the name at `at` of the normalised `line` too.
void log_name(Analysis& analysis, StatementKeyword keyword, const char* line, const char* at,
              std::int64_t line_number) {
  if (analysis.log == nullptr || !analysis.log->every_name) [[likely]]
    return;
  log_statement(*analysis.log, keyword, analysis.name_buffer, static_cast<int>(at - line),
                line_number);
}

// Each "%" is taken once, also one right behind another: %%1 gives %% and %1. A "%" at the very
// end of the text names the one-byte parameter "%".
void record_parameters(Analysis& analysis, const char* line, int from, std::int64_t line_number) {
  for (int at = find_byte(line, '%', from); at != kNoMark; at = find_byte(line, '%', at + 1)) {
    ++analysis.counters.parameter_refs;
    analysis.name_buffer[0] = '%';
    analysis.name_buffer[1] = line[at + 1];
    analysis.name_buffer[2] = '\0';
    std::size_t length = line[at + 1] == '\0' ? 1 : 2;
    log_name(analysis, StatementKeyword::parameter, line, line + at, line_number);
    record_name(analysis, {analysis.name_buffer, length}, SymbolKind::parameter, line_number,
                &RunCounters::parameters_used);
  }
}

// Each "$" is taken once, also one inside a word: $A$B gives $A$B and $B. The "$" alone names
// nothing, but the length is judged before the cut, so $. names "$".
void record_variables(Analysis& analysis, const char* line, int first, std::int64_t line_number) {
  char* name = analysis.name_buffer;
  for (int at = first; at != kNoMark; at = find_byte(line, '$', at + 1)) {
    ++analysis.counters.variable_refs;
    int length = read_word(line + at, name);  // always a word, since "$" is not white space
    if (length == 1) continue;
    int end = 1;
    while (is_variable_name_byte(static_cast<unsigned char>(name[end]))) ++end;
    name[end] = '\0';
    log_name(analysis, StatementKeyword::variable, line, line + at, line_number);
    record_name(analysis, {name, static_cast<std::size_t>(end)}, SymbolKind::variable, line_number,
                &RunCounters::variables_used);
  }
}

}  // namespace

void scan_parameters_and_variables(Analysis& analysis, const char* line, const LineMarks& marks,
                                   int scan_position, std::int64_t line_number) {
  record_parameters(analysis, line, scan_position, line_number);
  int first_variable = find_byte(line, '$', scan_position);
  if (first_variable == kNoMark) return;
  // One test against the first "$": a guard keyword between two "$" words stops neither, and
  // one before the scan position guards nothing.
  if (marked_between(marks, Mark::guard, scan_position, first_variable)) return;
  record_variables(analysis, line, first_variable, line_number);
}
