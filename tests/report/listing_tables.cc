// The tables the listing tests list and the settings that spread their listings over threads.
#include "report/listing_tables.h"

#include <map>
#include <memory>

#include "support/temp_dir.h"

std::tm fixed_time() {
  std::tm time{};
  time.tm_year = 126;
  time.tm_mday = 1;
  return time;
}

// Every category section written, whatever kinds the table holds.
RunCounters all_sections() {
  RunCounters counters;
  counters.variables_used = counters.parameters_used = counters.procedures_named = 1;
  counters.exec_transfers = counters.labels_named = counters.dos_commands = 1;
  return counters;
}

// A pool of `threads` threads for the listings of the tests, kept for all of them as a run keeps
// its pool for all its rounds.
WorkerPool& pool_of(int threads) {
  static std::map<int, std::unique_ptr<WorkerPool>> pools;
  std::unique_ptr<WorkerPool>& pool = pools[threads];
  if (!pool) pool = std::make_unique<WorkerPool>(threads);
  return *pool;
}

ListingThreads spread(int threads, std::size_t slice_bytes) {
  ListingThreads settings;
  settings.threads = threads;
  settings.pool = &pool_of(threads);
  settings.test_seams.slice_bytes = slice_bytes;
  settings.test_seams.parallel_from_bytes = 0;  // even the smallest report on threads
  return settings;
}

// Names of every kind, a few hundred of them, on lines up to 3000, some twice on one line.
void record_many_names(Table& table) {
  const SymbolKind kinds[] = {SymbolKind::variable, SymbolKind::parameter,  SymbolKind::procedure,
                              SymbolKind::call,     SymbolKind::label,      SymbolKind::jump,
                              SymbolKind::execute,  SymbolKind::dos_command};
  for (std::int64_t line = 1; line <= 3000; ++line) {
    int name = static_cast<int>((line * 37) % 400);
    SymbolKind kind = kinds[name % 8];
    table.record("N" + std::to_string(name), kind, line);
    if (line % 3 == 0) table.record("N" + std::to_string(name), kind, line);
  }
  table.record(std::string(40, 'W'), SymbolKind::variable, 7);  // a name wider than its column
  // A name longer than any line, whose entry line is built apart.
  table.record(std::string(1500, 'X'), SymbolKind::procedure, 9);
}

// Three names on 9,000 lines each, declared part-way, with runs of repeats: their lists take many
// pieces, and their rows many slices.
void record_long_lists(Table& table) {
  for (std::int64_t line = 1; line <= 9000; ++line) {
    table.record("$LONG", SymbolKind::variable, line);
    if (line % 5 < 3) table.record("$LONG", SymbolKind::variable, line);
    table.record("LOOP", line == 4500 ? SymbolKind::label : SymbolKind::jump, line);
    table.record("SUB", line == 20 ? SymbolKind::procedure : SymbolKind::call, line - line % 4);
  }
}

// The table the failure tests list: long lists across many pieces and many names, ordered.
void fill_with_long_lists_and_many_names(Table& table) {
  record_long_lists(table);
  record_many_names(table);
  order_symbols(table.symbols);
}

// Lines from 99,990 on, past 100,000 and 1,000,000, where numbers take six and more digits and
// stand off the number before them by a blank unless a repeat mark stands there; the lists
// take many pieces, so the blanks fall at the edges of slices too.
void record_wide_lines(Table& table) {
  for (std::int64_t line = 99990; line <= 102000; ++line) {
    table.record("$WIDE", SymbolKind::variable, line);
    if (line % 3 == 0) table.record("$WIDE", SymbolKind::variable, line);
  }
  table.record("TOP", SymbolKind::label, 100001);
  for (std::int64_t line = 999995; line <= 1001000; line += 1 + line % 2) {
    table.record("TOP", SymbolKind::jump, line);
    if (line % 5 == 0) table.record("TOP", SymbolKind::jump, line);
  }
}

// Entries of every size from one line to a few thousand, each a different length, declared,
// only jumped to or neither, on lines that cross from five digits to six and seven, with
// repeats at the first field of a row: wherever a slice is cut, it is cut at a different place
// in an entry's rows.
void record_every_size(Table& table) {
  const SymbolKind kinds[] = {SymbolKind::label, SymbolKind::jump, SymbolKind::variable};
  for (int entry = 1; entry <= 160; ++entry) {
    std::string name = "E" + std::to_string(1000 + entry);
    SymbolKind kind = kinds[entry % 3];
    std::int64_t line = entry % 2 == 0 ? 99'990 - entry : 999'990 - 3 * entry;
    int lines = entry * (entry % 5 == 0 ? 23 : 3);
    for (int k = 0; k < lines; ++k) {
      table.record(name,
                   k == entry / 2 ? kind : (kind == SymbolKind::variable ? kind : SymbolKind::jump),
                   line);
      if (k % 14 != 13) line += 1 + k % 3;
    }
  }
}

std::string example(const char* name) {
  return read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/" + name);
}
