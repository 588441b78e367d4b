// Parameter and variable scan. A parameter is "%" and the byte after it, whatever that byte is;
// a variable is a word that begins with "$", cut at its first byte outside the name set.
#include "analysis/parameter_scan.h"

#include "analysis/text_search.h"

namespace {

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
void record_parameters(Analysis& analysis, const char* line, const char* text,
                       std::int64_t line_number) {
  for (int at = find_char('%', text); at != kNotFound; at = find_char('%', text)) {
    ++analysis.counters.parameter_refs;
    analysis.name_buffer[0] = '%';
    analysis.name_buffer[1] = text[at + 1];
    analysis.name_buffer[2] = '\0';
    std::size_t length = text[at + 1] == '\0' ? 1 : 2;
    log_name(analysis, StatementKeyword::parameter, line, text + at, line_number);
    record_name(analysis, {analysis.name_buffer, length}, SymbolKind::parameter, line_number,
                &RunCounters::parameters_used);
    text += at + 1;
  }
}

// Each "$" is taken once, also one inside a word: $A$B gives $A$B and $B. The "$" alone names
// nothing, but the length is judged before the cut, so $. names "$".
void record_variables(Analysis& analysis, const char* line, const char* text,
                      std::int64_t line_number) {
  char* name = analysis.name_buffer;
  for (int at = find_char('$', text); at != kNotFound; at = find_char('$', text)) {
    ++analysis.counters.variable_refs;
    int length = read_word(text + at, name);  // always a word, since "$" is not white space
    text += at + 1;
    if (length == 1) continue;
    int end = 1;
    while (is_variable_name_byte(static_cast<unsigned char>(name[end]))) ++end;
    name[end] = '\0';
    log_name(analysis, StatementKeyword::variable, line, text - 1, line_number);
    record_name(analysis, {name, static_cast<std::size_t>(end)}, SymbolKind::variable, line_number,
                &RunCounters::variables_used);
  }
}

}  // namespace

void scan_parameters_and_variables(Analysis& analysis, const char* line, int scan_position,
                                   std::int64_t line_number) {
  const char* text = line + scan_position;
  record_parameters(analysis, line, text, line_number);
  int first_variable = find_char('$', text);
  if (first_variable == kNotFound) return;
  // One test against the first "$": a guard keyword between two "$" words stops neither.
  if (is_guarded(text, first_variable) == kGuarded) return;
  record_variables(analysis, line, text + first_variable, line_number);
}
