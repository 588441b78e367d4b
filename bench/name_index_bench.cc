// Micro-benchmarks of the name index under attack: the analysis on one thread of a script of
// 25,000 procedures whose names collided in the index under its fixed hash, before it drew a seed
// for each run, against the same script shape with names drawn at random.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"
#include "colliding_names.h"

namespace {

constexpr std::size_t kNames = 25000;

// Each iteration analyses every line into a fresh table that orders its names at the end, as a
// run on the calling thread does.
void analyse_procedures(benchmark::State& state, bool colliding) {
  std::vector<std::string> lines = procedure_lines(procedure_names(kNames, colliding));
  std::int64_t bytes = 0;
  for (std::string& line : lines) {
    line += '\n';
    bytes += static_cast<std::int64_t>(line.size());
  }
  char line[kLineBufferSize];
  for (auto _ : state) {
    SymbolTable symbols;
    RunCounters counters;
    Analysis analysis{&symbols, counters};
    std::int64_t line_number = 0;
    for (const std::string& text : lines) {
      std::memcpy(line, text.c_str(), text.size() + 1);
      classify_line(analysis, line, ++line_number);
    }
    order_symbols(symbols);
    benchmark::DoNotOptimize(symbols.ordered.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lines.size()));
}

void BM_AnalyseCollidingNames(benchmark::State& state) { analyse_procedures(state, true); }
BENCHMARK(BM_AnalyseCollidingNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseRandomNames(benchmark::State& state) { analyse_procedures(state, false); }
BENCHMARK(BM_AnalyseRandomNames)->Unit(benchmark::kMillisecond);

}  // namespace
