// Micro-benchmarks of the section listing: print_section over a large table into a string writer,
// on one thread and spread over several.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "report/parallel_listing.h"
#include "report/section_listing.h"
#include "report/text_writer.h"
#include "symbols/symbol_table.h"

namespace {

// range(0) names, each recorded on range(1) lines, some of them twice on one line so the
// listing writes repeat marks too.
void record_names(SymbolTable& table, std::int64_t names, std::int64_t lines_per_name) {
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
}

void BM_PrintSectionAll(benchmark::State& state) {
  SymbolTable table;
  record_names(table, state.range(0), state.range(1));
  order_symbols(table);
  std::string written;
  for (auto _ : state) {
    written.clear();
    TextWriter out = text_writer_for_string(written);
    print_section(out, table.ordered, kAllElements, false);
    flush_text(out);
    benchmark::DoNotOptimize(written.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written.size()));
}
BENCHMARK(BM_PrintSectionAll)->Args({20000, 50})->Unit(benchmark::kMillisecond);

// The same listing as write_listings spreads it over range(2) threads, in wall time. A writer that
// discards its bytes stands for the file, so that the copy into one string does not dominate.
ssize_t discard_bytes(int, const void*, std::size_t size) { return static_cast<ssize_t>(size); }

void BM_PrintListingThreads(benchmark::State& state) {
  SymbolTable table;
  record_names(table, state.range(0), state.range(1));
  order_symbols(table);
  const std::vector<const SymbolNode*>& nodes = table.ordered;
  WorkerPool pool(static_cast<int>(state.range(2)));
  ListingThreads threads;
  threads.threads = pool.threads();
  threads.pool = &pool;
  threads.test_seams.parallel_from_bytes = 0;  // every size on threads, to see where they pay
  ReportListings listings = prepare_listings(nodes, false, {kAllElements}, threads);
  auto no_headings = [](std::size_t) {};
  for (auto _ : state) {
    TextWriter out = text_writer_for_fd(-1, discard_bytes);
    write_listings(out, listings, no_headings);
    flush_text(out);
  }
  std::string written;
  TextWriter out = text_writer_for_string(written);
  write_listings(out, listings, no_headings);
  flush_text(out);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written.size()));
}
// 20,000 names of about 60 occurrences on 1 to 8 threads; then listings of about 100 KB, 300 KB
// and 1 MB on 1, 2 and 4 threads, around the size from which a listing starts threads.
BENCHMARK(BM_PrintListingThreads)
    ->ArgsProduct({{20000}, {50}, {1, 2, 4, 8}})
    ->ArgsProduct({{1000, 3000, 10000}, {5}, {1, 2, 4}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
