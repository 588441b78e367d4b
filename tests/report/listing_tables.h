// The tables the listing tests list, recorded as a run records them, and the settings that spread
// their listings over threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "report/parallel_listing.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

// The report's time stamp in every listing test.
std::tm fixed_time();

// Every category section written, whatever kinds the table holds.
RunCounters all_sections();

// A pool of `threads` threads for the listings of the tests, kept for all of them as a run keeps
// its pool for all its rounds.
WorkerPool& pool_of(int threads);

// The listings on `threads` threads in slices of about `slice_bytes`, even the smallest report.
ListingThreads spread(int threads, std::size_t slice_bytes);

// A table recorded as a run records it, ordered before it is listed.
struct Table {
  SymbolTable symbols;
  std::int64_t counter = 0;

  explicit Table(bool no_line_numbers) { symbols.no_line_numbers = no_line_numbers; }
  void record(const std::string& name, SymbolKind kind, std::int64_t line) {
    record_in_table(symbols, name.c_str(), kind, line, counter);
  }
};

// Names of every kind, a few hundred of them, on lines up to 3000, some twice on one line, one
// wider than its column and one longer than any line.
void record_many_names(Table& table);
// Three names on 9,000 lines each, declared part-way, with runs of repeats: their lists take many
// pieces, and their rows many slices.
void record_long_lists(Table& table);
// The table the failure tests list: long lists across many pieces and many names, ordered.
void fill_with_long_lists_and_many_names(Table& table);
// Lines from 99,990 on, past 100,000 and 1,000,000, where numbers take six and more digits.
void record_wide_lines(Table& table);
// Entries of every size from one line to a few thousand, on lines that cross from five digits to
// six and seven, with repeats at the first field of a row.
void record_every_size(Table& table);

// The bytes of a file of examples/.
std::string example(const char* name);
