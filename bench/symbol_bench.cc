// Micro-benchmarks of the symbol table: repeats of known names, and new names arriving in
// ascending and in shuffled order, ordered once at the end as a run orders them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "symbols/symbol_table.h"

namespace {

std::vector<std::string> numbered_names(std::size_t count) {
  std::vector<std::string> names;
  names.reserve(count);
  char text[32];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(text, sizeof text, "P%06zu", i);
    names.emplace_back(text);
  }
  return names;
}

// Records `names` once each into a fresh table per iteration and orders it: the name index alone
// while recording, then the sort and the move of the nodes into name order.
void record_new_names(benchmark::State& state, const std::vector<std::string>& names) {
  for (auto _ : state) {
    SymbolTable table;
    std::int64_t counter = 0;
    std::int64_t line = 0;
    for (const std::string& name : names) {
      record_in_table(table, name.c_str(), SymbolKind::call, ++line, counter);
    }
    order_symbols(table);
    benchmark::DoNotOptimize(table.ordered.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void BM_RecordNewAscending(benchmark::State& state) {
  record_new_names(state, numbered_names(static_cast<std::size_t>(state.range(0))));
}
BENCHMARK(BM_RecordNewAscending)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_RecordNewShuffled(benchmark::State& state) {
  std::vector<std::string> names = numbered_names(static_cast<std::size_t>(state.range(0)));
  std::shuffle(names.begin(), names.end(), std::mt19937(42));
  record_new_names(state, names);
}
BENCHMARK(BM_RecordNewShuffled)->Arg(200000)->Unit(benchmark::kMillisecond);

// Repeats of names already in a table of range(0) names, with and without line numbers.
void BM_RecordRepeats(benchmark::State& state) {
  std::vector<std::string> names = numbered_names(static_cast<std::size_t>(state.range(0)));
  std::shuffle(names.begin(), names.end(), std::mt19937(7));
  SymbolTable table;
  table.no_line_numbers = state.range(1) != 0;
  std::int64_t counter = 0;
  std::int64_t line = 0;
  for (const std::string& name : names) {
    record_in_table(table, name.c_str(), SymbolKind::variable, ++line, counter);
  }
  std::size_t next = 0;
  for (auto _ : state) {
    record_in_table(table, names[next].c_str(), SymbolKind::variable, ++line, counter);
    next = next + 1 == names.size() ? 0 : next + 1;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordRepeats)->Args({5, 0})->Args({20000, 0})->Args({20000, 1})->Args({200000, 0});

}  // namespace
