// Tests of the report written in place: the bytes counted for every entry are the bytes its
// formatting writes; a report written in place, on one thread or several, in slices of any size,
// is the streamed report byte for byte; a write that fails at its place, or a file that cannot be
// given its size, fails the report; a file system that cannot size the file gets it streamed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "analysis/analysis_harness.h"
#include "platform/descriptor_io.h"
#include "report/golden.h"
#include "report/listing_entries.h"
#include "report/listing_tables.h"
#include "report/report.h"
#include "report/section_listing.h"
#include "support/temp_dir.h"

namespace {

std::string streamed_report(const RunCounters& counters, const SymbolTable& symbols) {
  std::string written;
  TextWriter out = text_writer_for_string(written);
  write_report(out, "TABLE.PRJ", counters, symbols, fixed_time, ListingThreads{});
  EXPECT_TRUE(flush_text(out));
  return written;
}

// The report written in place into a new file of `dir`, or what a failed run left there.
struct PlacedRun {
  bool written = false;
  std::string file;    // the file's bytes
  std::string spared;  // what went through the spare writer's own sink
};

PlacedRun placed_report(const TempDir& dir, const RunCounters& counters, const SymbolTable& symbols,
                        const ListingThreads& threads, ReportPlacement placement = {}) {
  std::string path = dir.file("PLACED.XRJ");
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  EXPECT_GE(fd, 0);
  placement.fd = fd;
  PlacedRun run;
  TextWriter spare = text_writer_for_string(run.spared);
  run.written =
      write_report_placed(spare, placement, "TABLE.PRJ", counters, symbols, fixed_time, threads) &&
      flush_text(spare);
  ::close(fd);
  run.file = read_file(path);
  return run;
}

// Thousands of names, enough for their entries to be counted on the threads, on lines from five
// digits to seven, some with repeats, every twentieth name long enough to be cut into parts.
void record_thousands(Table& table) {
  for (int name = 0; name < 6000; ++name) {
    std::string text = "$T" + std::to_string(name * 7919 % 6000);
    std::int64_t line = 99'000 + name * 150;
    int lines = name % 20 == 0 ? 3000 : 1 + name % 17;
    for (int k = 0; k < lines; ++k, line += k % 4) table.record(text, SymbolKind::variable, line);
  }
}

// Every table the tests list, recorded by `record` or analysed from an example.
struct Input {
  const char* what;
  const char* example;  // analysed from examples/, or null for a generated table
  void (*record)(Table&);
  bool no_line_numbers;
};

const Input kInputs[] = {
    {"DEMO.PRJ", "DEMO.PRJ", nullptr, false},
    {"OFFICE.PRJ", "OFFICE.PRJ", nullptr, false},
    {"CLINIC.PRJ /NL", "CLINIC.PRJ", nullptr, true},
    {"many names", nullptr, record_many_names, false},
    {"many names /NL", nullptr, record_many_names, true},
    {"long line lists", nullptr, record_long_lists, false},
    {"wide line numbers", nullptr, record_wide_lines, false},
    {"entries of every size", nullptr, record_every_size, false},
    {"entries of every size /NL", nullptr, record_every_size, true},
    {"thousands of names", nullptr, record_thousands, false},
    {"an empty table", nullptr, [](Table&) {}, false},
};

// A table and its counters, ordered for the report.
struct Listed {
  AnalysisRun run;
  Table table{false};
  SymbolTable* symbols = &table.symbols;
  RunCounters counters = all_sections();

  explicit Listed(const Input& input) : table(input.no_line_numbers) {
    if (input.example != nullptr) {
      run.symbols.no_line_numbers = input.no_line_numbers;
      run.feed_file(example(input.example));
      symbols = &run.symbols;
      counters = run.counters;
    } else {
      input.record(table);
    }
    order_symbols(*symbols);
  }
};

TEST(PlacedListing, EveryEntryTakesTheBytesCountedForIt) {
  for (const Input& input : kInputs) {
    SCOPED_TRACE(input.what);
    Listed listed(input);
    const std::vector<const SymbolNode*>& nodes = listed.symbols->ordered;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      std::string written;
      TextWriter out = text_writer_for_string(written);
      put_entries(out, nodes, i, i + 1, kAllElements, input.no_line_numbers);
      ASSERT_TRUE(flush_text(out));
      ASSERT_EQ(entry_bytes(*nodes[i], input.no_line_numbers), written.size())
          << symbol_name(*nodes[i]).substr(0, 40);
    }
  }
}

TEST(PlacedListing, EveryReportWrittenInPlaceIsTheStreamedReport) {
  struct Spread {
    int threads;
    std::size_t slice_bytes;  // 1: one entry, or one piece of a long one, per slice
  } spreads[] = {{1, 1},    {2, 1},    {7, 1},
                 {3, 200},  {5, 333},  {1, 2000},
                 {8, 2000}, {4, 4096}, {4, kListingSliceBytes}};
  for (const Input& input : kInputs) {
    SCOPED_TRACE(input.what);
    Listed listed(input);
    std::string expected = streamed_report(listed.counters, *listed.symbols);
    for (const Spread& row : spreads) {
      SCOPED_TRACE(testing::Message()
                   << row.threads << " threads, slices of " << row.slice_bytes << " bytes");
      TempDir dir;
      PlacedRun run = placed_report(dir, listed.counters, *listed.symbols,
                                    spread(row.threads, row.slice_bytes));
      EXPECT_TRUE(run.written);
      // A report without entries has no slices to place, and is streamed whole.
      bool placed = !listed.symbols->ordered.empty();
      EXPECT_TRUE(same_report(placed ? run.file : run.spared, expected));
      EXPECT_EQ(placed ? run.spared : run.file, "");
    }
  }
}

// How many bytes the writes at a place may still take, over every thread.
std::atomic<long> bytes_before_failure = 0;

ssize_t write_at_until_full(int fd, const void* data, std::size_t size, std::uint64_t offset) {
  long left = bytes_before_failure.fetch_sub(static_cast<long>(size));
  if (left < static_cast<long>(size)) {
    errno = ENOSPC;
    return -1;
  }
  return write_descriptor_at(fd, data, size, offset);
}

FileSpace cannot_size(int, std::uint64_t) { return FileSpace::unsupported; }

FileSpace no_room(int, std::uint64_t) {
  errno = ENOSPC;
  return FileSpace::failed;
}

ssize_t no_write_expected(int, const void*, std::size_t, std::uint64_t) {
  ADD_FAILURE() << "a write at a place";
  errno = EIO;
  return -1;
}

TEST(PlacedListing, AWriteAtAPlaceThatFailsFailsTheReport) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = streamed_report(all_sections(), table.symbols);
  ASSERT_GT(report.size(), 400'000u);
  struct Case {
    int threads;
    std::size_t slice_bytes;
    long bytes_before_failure;
  } cases[] = {
      {1, 1000, 0},                                     // not even the head
      {1, 1000, 100'000},                               // in the listing of all elements
      {2, 1, 5'000},                                    // in one of the first slices
      {7, 2000, static_cast<long>(report.size() / 2)},  // on some thread, half-way
      {3, kListingSliceBytes, static_cast<long>(report.size()) - 1},  // at the last write
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.threads << " threads, slices of " << c.slice_bytes
                                    << ", failing after " << c.bytes_before_failure);
    bytes_before_failure = c.bytes_before_failure;
    TempDir dir;
    ReportPlacement placement;
    placement.write_at = write_at_until_full;
    PlacedRun run = placed_report(dir, all_sections(), table.symbols,
                                  spread(c.threads, c.slice_bytes), placement);
    EXPECT_FALSE(run.written);
  }
}

TEST(PlacedListing, AFileThatCannotBeSizedIsFullOrStreamed) {
  Table table(false);
  fill_with_long_lists_and_many_names(table);
  std::string report = streamed_report(all_sections(), table.symbols);
  ReportPlacement full;
  full.reserve = no_room;
  full.write_at = no_write_expected;
  ReportPlacement unsized;
  unsized.reserve = cannot_size;
  unsized.write_at = no_write_expected;
  for (int threads : {1, 4}) {
    SCOPED_TRACE(testing::Message() << threads << " threads");
    TempDir dir;
    PlacedRun without_room =
        placed_report(dir, all_sections(), table.symbols, spread(threads, 4096), full);
    EXPECT_FALSE(without_room.written);
    EXPECT_EQ(without_room.file, "");
    PlacedRun streamed =
        placed_report(dir, all_sections(), table.symbols, spread(threads, 4096), unsized);
    EXPECT_TRUE(streamed.written);
    EXPECT_EQ(streamed.file, "");
    EXPECT_TRUE(same_report(streamed.spared, report));
  }
}

}  // namespace
