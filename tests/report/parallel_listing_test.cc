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
#include "report/listing_tables.h"
#include "report/report.h"
#include "support/temp_dir.h"

namespace {

std::string report_on(const RunCounters& counters, const SymbolTable& symbols,
                      const ListingThreads& threads) {
  std::string written;
  TextWriter out = text_writer_for_string(written);
  write_report(out, "TABLE.PRJ", counters, symbols, fixed_time, threads);
  EXPECT_TRUE(flush_text(out));
  return written;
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
