// Micro-benchmark of the section listing: print_section over a large tree into a string writer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "report/section_listing.h"
#include "report/text_writer.h"
#include "symbols/symbol_tree.h"

namespace {

// range(0) names, each recorded on range(1) lines, some of them twice on one line so the
// listing writes repeat marks too.
void BM_PrintSectionAll(benchmark::State& state) {
  const std::int64_t names = state.range(0);
  const std::int64_t lines_per_name = state.range(1);
  SymbolTable table;
  std::int64_t counter = 0;
  char name[32];
  for (std::int64_t line = 1; line <= lines_per_name; ++line) {
    for (std::int64_t i = 0; i < names; ++i) {
      std::snprintf(name, sizeof name, "$V%05lld", static_cast<long long>((i * 7919) % names));
      std::int64_t at = line * names + i;
      record_in_table(table, name, SymbolKind::variable, at, counter);
      if (i % 5 == 0) record_in_table(table, name, SymbolKind::variable, at, counter);
    }
  }
  std::string written;
  for (auto _ : state) {
    written.clear();
    TextWriter out = text_writer_for_string(written);
    print_section(out, table.root, kAllElements, false);
    flush_text(out);
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written.size()));
}
BENCHMARK(BM_PrintSectionAll)->Args({20000, 50})->Unit(benchmark::kMillisecond);

}  // namespace
