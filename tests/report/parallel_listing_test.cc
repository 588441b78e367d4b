// Tests of the listings formatted on several threads: every report byte for byte the one-thread
// report, with slices cut as small as they go; a write that fails part-way stops the listing
// with only bytes of that report written before it; an exception on any thread reaches the
// caller, but storage exhausted on the started threads alone leaves their slices to the calling
// thread.
#include "report/parallel_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "analysis/analysis_harness.h"
#include "report/golden.h"
#include "report/report.h"
#include "support/temp_dir.h"

namespace {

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

std::string report_on(const RunCounters& counters, const SymbolTable& symbols,
                      const ListingThreads& threads) {
  std::string written;
  TextWriter out = text_writer_for_string(written);
  write_report(out, "TABLE.PRJ", counters, symbols, fixed_time, threads);
  EXPECT_TRUE(flush_text(out));
  return written;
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

// A table recorded as a run records it, ordered before it is listed.
struct Table {
  SymbolTable symbols;
  std::int64_t counter = 0;

  explicit Table(bool no_line_numbers) { symbols.no_line_numbers = no_line_numbers; }
  void record(const std::string& name, SymbolKind kind, std::int64_t line) {
    record_in_table(symbols, name.c_str(), kind, line, counter);
  }
};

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

TEST(ParallelListing, EveryReportIsTheOneThreadReportByteForByte) {
  struct Input {
    const char* what;
    const char* example;  // analysed from examples/, or null for a generated table
    void (*record)(Table&);
    bool no_line_numbers;
  } inputs[] = {
      {"DEMO.PRJ", "DEMO.PRJ", nullptr, false},
      {"OFFICE.PRJ", "OFFICE.PRJ", nullptr, false},
      {"CLINIC.PRJ", "CLINIC.PRJ", nullptr, false},
      {"NIGHTLY.PRJ", "NIGHTLY.PRJ", nullptr, false},
      {"SETUP.PRJ", "SETUP.PRJ", nullptr, false},
      {"OFFICE.PRJ /NL", "OFFICE.PRJ", nullptr, true},
      {"many names", nullptr, record_many_names, false},
      {"many names /NL", nullptr, record_many_names, true},
      {"long line lists", nullptr, record_long_lists, false},
      {"long line lists /NL", nullptr, record_long_lists, true},
      {"wide line numbers", nullptr, record_wide_lines, false},
      {"entries of every size", nullptr, record_every_size, false},
      {"entries of every size /NL", nullptr, record_every_size, true},
      {"an empty table", nullptr, [](Table&) {}, false},
  };
  struct Spread {
    int threads;
    std::size_t slice_bytes;  // 1: one entry, or one piece of a long one, per slice
  } spreads[] = {{2, 1},
                 {3, 1},
                 {7, 1},
                 {16, 1},
                 {2, 200},
                 {5, 333},
                 {3, 2000},
                 {7, 2000},
                 {11, 977},
                 {6, 5000},
                 {13, 4096},
                 {8, 31},
                 {4, kListingSliceBytes}};
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.what);
    AnalysisRun run;
    Table table(input.no_line_numbers);
    SymbolTable* symbols = &table.symbols;
    RunCounters counters = all_sections();
    if (input.example != nullptr) {
      run.symbols.no_line_numbers = input.no_line_numbers;
      run.feed_file(example(input.example));
      symbols = &run.symbols;
      counters = run.counters;
    } else {
      input.record(table);
    }
    order_symbols(*symbols);
    std::string expected = report_on(counters, *symbols, ListingThreads{});
    for (const Spread& spread_row : spreads) {
      SCOPED_TRACE(testing::Message() << spread_row.threads << " threads, slices of "
                                      << spread_row.slice_bytes << " bytes");
      EXPECT_TRUE(same_report(
          report_on(counters, *symbols, spread(spread_row.threads, spread_row.slice_bytes)),
          expected));
    }
  }
}

TEST(ParallelListing, SmallListingsAndOneThreadStayOnTheCallingThread) {
  Table table(false);
  record_many_names(table);
  order_symbols(table.symbols);
  ListingThreads one_thread = spread(1, 1);
  ListingThreads large_threshold = spread(4, 1);
  large_threshold.test_seams.parallel_from_bytes = std::size_t{1} << 40;
  for (ListingThreads* threads : {&one_thread, &large_threshold}) {
    threads->test_seams.before_slice = [](std::size_t) {
      ADD_FAILURE() << "a slice was formatted apart";
    };
    EXPECT_TRUE(same_report(report_on(all_sections(), table.symbols, *threads),
                            report_on(all_sections(), table.symbols, ListingThreads{})));
  }
}

// What reached the file before a write failed, and how many bytes may still go.
std::string failing_file;
std::size_t bytes_before_failure = 0;

ssize_t write_until_full(int, const void* data, std::size_t size) {
  if (bytes_before_failure == 0) return -1;
  std::size_t taken = std::min(size, bytes_before_failure);
  failing_file.append(static_cast<const char*>(data), taken);
  bytes_before_failure -= taken;
  return static_cast<ssize_t>(taken);
}

TEST(ParallelListing, AFailedWriteStopsTheListingAfterBytesOfTheReportOnly) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = report_on(all_sections(), table.symbols, ListingThreads{});
  ASSERT_GT(report.size(), 400'000u);
  struct Case {
    int threads;
    std::size_t slice_bytes;
    std::size_t bytes_before_failure;
  } cases[] = {
      {2, 1, 0},         // nothing can be written
      {3, 1, 1},         // one byte of the title
      {2, 500, 70'000},  // just past the first block, in the listing of all elements
      {7, 1, 123'457},   // in the middle of the long rows
      {3, kListingSliceBytes, report.size() / 2},
      {7, 2000, report.size() - 1},  // the last byte of the end line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, slices of " << c.slice_bytes
                                    << ", failing after " << c.bytes_before_failure);
    failing_file.clear();
    bytes_before_failure = c.bytes_before_failure;
    TextWriter out = text_writer_for_fd(-1, write_until_full);
    write_report(out, "TABLE.PRJ", all_sections(), table.symbols, fixed_time,
                 spread(c.threads, c.slice_bytes));
    EXPECT_FALSE(flush_text(out));
    EXPECT_EQ(failing_file.size(), c.bytes_before_failure);
    EXPECT_EQ(failing_file, report.substr(0, failing_file.size()));
  }
}

// The first worker of the pool that cannot be started, and whether for lack of storage for its
// record rather than of the thread itself.
int first_thread_refused = 0;
bool refused_for_lack_of_storage = false;

void refuse_threads_from_the_first_refused(int thread) {
  if (thread < first_thread_refused) return;
  if (refused_for_lack_of_storage) throw std::bad_alloc();
  throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

// The pool's policy, its share run by the calling thread, suits the listing: whatever a worker
// that cannot start leaves, the report is whole.
TEST(ParallelListing, ThreadsThatCannotStartLeaveTheirWorkToTheOthers) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = report_on(all_sections(), table.symbols, ListingThreads{});
  struct Case {
    int threads;
    int first_refused;  // 1: no thread but the calling one
    bool for_lack_of_storage;
  } cases[] = {{2, 1, false}, {7, 1, false}, {7, 2, false},
               {7, 5, false}, {2, 1, true},  {7, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, refused from " << c.first_refused
                                    << (c.for_lack_of_storage ? " for lack of storage" : ""));
    first_thread_refused = c.first_refused;
    refused_for_lack_of_storage = c.for_lack_of_storage;
    WorkerPool pool(c.threads);
    pool.test_seams.before_start = refuse_threads_from_the_first_refused;
    ListingThreads threads = spread(c.threads, 1000);
    threads.pool = &pool;
    EXPECT_TRUE(same_report(report_on(all_sections(), table.symbols, threads), report));
  }
}

// The slice for which every thread, the calling one too, runs out of storage.
std::size_t failing_slice = 0;

void exhaust_storage_at_failing_slice(std::size_t slice) {
  if (slice == failing_slice) throw std::bad_alloc();
}

TEST(ParallelListing, ExhaustedStorageOnAnyThreadReachesTheCaller) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = report_on(all_sections(), table.symbols, ListingThreads{});
  struct Case {
    int threads;
    std::size_t slice;
  } cases[] = {{2, 0}, {2, 1}, {3, 7}, {7, 30}, {7, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, slice " << c.slice);
    failing_slice = c.slice;
    ListingThreads threads = spread(c.threads, 1000);
    threads.test_seams.before_slice = exhaust_storage_at_failing_slice;
    std::string written;
    TextWriter out = text_writer_for_string(written);
    EXPECT_THROW(write_report(out, "TABLE.PRJ", all_sections(), table.symbols, fixed_time, threads),
                 std::bad_alloc);
    // The table is as it was: the next report is whole.
    EXPECT_TRUE(
        same_report(report_on(all_sections(), table.symbols, spread(c.threads, 1000)), report));
  }
}

// The thread that writes the report, and the first slice from which the threads it started find
// storage exhausted: their stacks and buffers take room that the calling thread's listing
// never needs.
std::thread::id calling_thread;
std::size_t first_slice_short_of_storage = 0;

void exhaust_storage_off_the_calling_thread(std::size_t slice) {
  if (std::this_thread::get_id() != calling_thread && slice >= first_slice_short_of_storage) {
    throw std::bad_alloc();
  }
}

TEST(ParallelListing, StorageExhaustedOnTheStartedThreadsLeavesTheirSlicesToTheCallingThread) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = report_on(all_sections(), table.symbols, ListingThreads{});
  struct Case {
    int threads;
    std::size_t slice_bytes;
    std::size_t first_short_slice;
  } cases[] = {{2, 1000, 0}, {3, 1000, 5}, {7, 1, 0}, {7, 2000, 40}, {16, 333, 3}};
  calling_thread = std::this_thread::get_id();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, slices of " << c.slice_bytes
                                    << ", short of storage from slice " << c.first_short_slice);
    first_slice_short_of_storage = c.first_short_slice;
    ListingThreads threads = spread(c.threads, c.slice_bytes);
    threads.test_seams.before_slice = exhaust_storage_off_the_calling_thread;
    std::string written;
    EXPECT_NO_THROW(written = report_on(all_sections(), table.symbols, threads));
    EXPECT_TRUE(same_report(written, report));
  }
}

}  // namespace
