// A run of the statement analysis without the driver: lines go in as the driver hands them
// over, and the recorded table is described as short text for exact comparisons.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statement_classifier.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

struct AnalysisRun {
  SymbolTable symbols;
  RunCounters counters;
  Analysis analysis{&symbols, counters};

  // Copies `bytes` (embedded zero bytes included) into a fresh line buffer, counts the line and
  // classifies it, as the read loop does.
  void feed_line(std::string_view bytes);
  // Writes `bytes` to a file and feeds it through the project file's line reader, line by line.
  void feed_file(const std::string& bytes);
};

// The marks of `normalised`, a line as the analysis leaves it, which normalising again keeps.
LineMarks marks_of(std::string_view normalised);

// The node named `name` once the table is ordered, as a run orders it after the last line, or
// null. Nothing may be recorded into the table afterwards.
const SymbolNode* find_symbol(SymbolTable& table, std::string_view name);

// A node's occurrence lines in recording order.
std::vector<std::int64_t> occurrence_lines(const SymbolNode& node);

// Every node in name order as NAME:K, with xN after it when it occurs N > 1 times, separated by
// "; ", once the table is ordered as find_symbol orders it. Line feeds and tabs show as \n and
// \t, other control and high bytes as \xNN.
std::string recorded_symbols(SymbolTable& table);

// The counters other than lines_read that are not zero, as name=value separated by blanks.
std::string nonzero_counters(const RunCounters& counters);
