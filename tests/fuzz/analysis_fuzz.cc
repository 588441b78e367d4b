// Fuzz target: arbitrary bytes, split into lines as the line reader splits them, analysed into a
// symbol table; the table must stay ordered and its totals consistent, and a statement log, when
// one listens, must hear of exactly the statement names the table records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "analysis/statement_classifier.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// Orders the table as a run does after the last line and checks the byte order and the
// occurrence lists.
std::int64_t check_table(SymbolTable& table) {
  order_symbols(table);
  const SymbolNode* previous = nullptr;
  std::int64_t nodes = 0;
  for (const SymbolNode* node : table.ordered) {
    if (previous != nullptr) check(std::strcmp(previous->name, node->name) < 0);
    check(node->occurrences >= 1);
    std::int64_t cells = 0, last = 0;
    for_each_occurrence_line(*node, [&](std::int64_t line) {
      check(line >= last && line >= 1);
      last = line;
      ++cells;
    });
    check(cells == (table.no_line_numbers ? 0 : node->occurrences));
    previous = node;
    ++nodes;
  }
  return nodes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SymbolTable symbols;
  symbols.no_line_numbers = size > 0 && data[0] == '!';
  RunCounters counters;
  Analysis analysis{&symbols, counters};
  // Half of the inputs run with the statement log that a check run attaches.
  StatementLog log;
  if (size > 1 && data[1] == '?') analysis.log = &log;
  char line[kLineBufferSize];
  std::size_t position = 0;
  while (position < size) {
    std::size_t length = 0;
    while (position < size && length < kLineBufferSize - 1) {
      char byte = static_cast<char>(data[position++]);
      line[length++] = byte;
      if (byte == '\n') break;
    }
    line[length] = '\0';
    classify_line(analysis, line, ++counters.lines_read);
  }
  check(check_table(symbols) == symbols.symbol_count);
  check(counters.variables_used + counters.parameters_used <= symbols.symbol_count);
  check(counters.variable_refs >= 0 && counters.parameter_refs >= counters.parameters_used);
  // The log hears of every statement name that the table records, and of nothing else.
  std::int64_t named = 0;
  for (const StatementEvent& event : log.events) {
    check(event.column >= 0 && event.column < static_cast<int>(kLineBufferSize));
    check(event.name_size == event_name(log, event).size());
    named += event.named ? 1 : 0;
  }
  if (analysis.log != nullptr) {
    check(named == counters.labels_named + counters.label_jumps + counters.procedures_named +
                       counters.procedure_calls + counters.exec_transfers);
  }
  return 0;
}
