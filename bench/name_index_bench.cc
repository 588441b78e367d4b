// Micro-benchmarks of the name index under attack: the analysis on one thread of scripts of
// procedures whose names collided in the index under one of its earlier hashes, each against the
// same script shape with names drawn at random.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"
#include "colliding_names.h"

namespace {

constexpr std::size_t kNames = 25000;
constexpr std::size_t kLongNames = 16384;  // half of the long names crafted to collide

// Each iteration analyses every line into a fresh table that orders its names at the end, as a
// run on the calling thread does.
void analyse_procedures(benchmark::State& state, const std::vector<std::string>& names) {
  std::vector<std::string> lines = procedure_lines(names);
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

void BM_AnalyseCollidingNames(benchmark::State& state) {
  analyse_procedures(state, procedure_names(kNames, true));
}
BENCHMARK(BM_AnalyseCollidingNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseRandomNames(benchmark::State& state) {
  analyse_procedures(state, procedure_names(kNames, false));
}
BENCHMARK(BM_AnalyseRandomNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseTopBitNames(benchmark::State& state) {
  analyse_procedures(state, long_names(kLongNames, true));
}
BENCHMARK(BM_AnalyseTopBitNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseRandomLongNames(benchmark::State& state) {
  analyse_procedures(state, long_names(kLongNames, false));
}
BENCHMARK(BM_AnalyseRandomLongNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseNinthByteNames(benchmark::State& state) {
  analyse_procedures(state, ninth_byte_names(kNames, true));
}
BENCHMARK(BM_AnalyseNinthByteNames)->Unit(benchmark::kMillisecond);

void BM_AnalyseRandomNineByteNames(benchmark::State& state) {
  analyse_procedures(state, ninth_byte_names(kNames, false));
}
BENCHMARK(BM_AnalyseRandomNineByteNames)->Unit(benchmark::kMillisecond);

}  // namespace
