// The statement analysis of one line: normalise it, skip comments, record the names that its
// statement keyword gives, then scan it for parameters and variables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "analysis/line_marks.h"
#include "analysis/statement_log.h"
#include "symbols/deferred_recording.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

// A line holds at most 254 bytes and its terminator.
constexpr std::size_t kLineBufferSize = 255;

// What the analysis of a run records into. The name buffer lives for the whole run and is not
// cleared between lines.
struct Analysis {
  // The table the names go into; null for a run that fills none (a check or tags run reads the
  // log), in which case neither the table nor the recordings' counters change.
  SymbolTable* symbols;
  RunCounters& counters;
  char name_buffer[kLineBufferSize] = {};
  StatementLog* log = nullptr;  // set by a check or tags run only; a report run keeps no log
  // Set by a run spread over threads, with no table: the recordings wait there, to be replayed
  // into the symbol table in line order.
  DeferredRecordings* deferred = nullptr;
};

// Records one occurrence of `name`, counted in `counter`, into the symbol table, or holds it
// back when the analysis defers its recordings.
inline void record_name(Analysis& analysis, std::string_view name, SymbolKind kind,
                        std::int64_t line_number, std::int64_t RunCounters::*counter) {
  if (analysis.symbols != nullptr) [[likely]] {
    record_in_table(*analysis.symbols, name, kind, line_number, analysis.counters.*counter);
  } else if (analysis.deferred != nullptr) {
    defer_recording(*analysis.deferred, name, kind, line_number, counter);
  }
}

// Analyses one line as read (with its line feed when it had one), rewriting it in place.
// `line_number` is passed unchanged to every recording. Throws std::bad_alloc when the symbol
// table runs out of storage.
void classify_line(Analysis& analysis, char* line, std::int64_t line_number);

// True when the normalised `line` is a remark, which records nothing and is not scanned.
bool is_comment_line(const char* line);

// Records the names that the statement keyword of the normalised `line`, whose `marks` tell
// where each keyword begins, gives and returns the position the parameter and variable scan
// starts from, or nothing when the line ends here.
std::optional<int> classify_statement(Analysis& analysis, const char* line, const LineMarks& marks,
                                      std::int64_t line_number);
