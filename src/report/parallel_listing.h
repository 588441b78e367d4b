// The listings of a report, formatted on several threads when they are large: one pass over the
// table estimates every listing and cuts each into slices of consecutive entries (a long entry's
// rows into several), and one round of the run's pool for the whole report formats them apart,
// into buffers of their own, while the calling thread, which alone writes, hands them to the
// writer in order.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "report/listing_entries.h"
#include "report/text_writer.h"
#include "symbols/symbol_table.h"
#include "threads/worker_pool.h"

// The output a slice is cut at, about; small enough that a few slices per thread stay cheap to
// hold, large enough that handing one over, and the write that takes it to the file, cost
// little against formatting it (smaller slices made a report-heavy file's listings markedly
// slower; figures in docs/performance-log.md).
inline constexpr std::size_t kListingSliceBytes = 128 * 1024;
// Listings estimated smaller than this in all are formatted on the calling thread alone: the
// threads cost more than they save on small ones (BM_PrintListingThreads shows where they
// begin to pay).
inline constexpr std::size_t kParallelListingBytes = 256 * 1024;
// Slices formatted or being formatted ahead of the writer, per thread.
inline constexpr std::size_t kSlicesPerThread = 2;

// What exists only for the tests and benchmarks of the listing.
struct ListingTestSeams {
  std::size_t slice_bytes = kListingSliceBytes;             // where slices are cut, about
  std::size_t parallel_from_bytes = kParallelListingBytes;  // smaller reports stay on one thread
  // Called on the formatting thread before each slice with its number; tests throw from it.
  void (*before_slice)(std::size_t slice) = nullptr;
};

// How the listings are spread over threads.
struct ListingThreads {
  int threads = 1;             // threads that format, the calling one among them; 1: it alone
  WorkerPool* pool = nullptr;  // where the threads beside the calling one come from
  ListingTestSeams test_seams{};
};

// A run of whole entries of one listing, or a part of the rows of one long entry.
struct ListingSlice {
  char selector = 0;               // the listing's
  std::size_t begin = 0;           // the first node
  std::size_t end = 0;             // after the last node
  bool part = false;               // only some rows of nodes[begin]: the pieces from `from` to `to`
  bool opens_entry = false;        // a part that begins with the entry line and the marker
  const LineCell* from = nullptr;  // a later part's first piece
  const LineCell* to = nullptr;    // the piece after a part's last; null for the rest
  RowPlace place;                  // where a later part's rows go on from
};

// The listings of one report over `nodes`, in name order, and, when they are spread over
// threads, every slice of them in the order the report writes them.
struct ReportListings {
  const std::vector<const SymbolNode*>* nodes = nullptr;
  bool no_line_numbers = false;
  ListingThreads threads;
  std::vector<char> selectors;       // the listings in the order the report writes them, 'A' first
  std::vector<ListingSlice> slices;  // empty when the calling thread formats them alone
  std::vector<std::size_t> ends;     // ends[i]: the slice after the last of listing i
};

// The listings of `selectors` over `nodes`, the listing of all elements first and then those of
// category sections: with more than one thread, one pass over the nodes estimates them and plans
// their slices. Throws std::bad_alloc.
ReportListings prepare_listings(const std::vector<const SymbolNode*>& nodes, bool no_line_numbers,
                                const std::vector<char>& selectors, const ListingThreads& threads);

// Writes every listing in order, byte for byte what print_section writes, each after what
// before_listing(i) writes for listing i (its headings): on the calling thread alone, or in one
// round of the pool. A failed write stops it; once every thread of the round has returned, an
// exception of any of them is thrown on. A slice that no worker has taken, or that a worker
// found no storage for, is formatted by the calling thread, which then throws std::bad_alloc
// only where the one-thread listing would. Writes nothing to a writer that has failed.
void write_listings(TextWriter& out, const ReportListings& listings,
                    const std::function<void(std::size_t listing)>& before_listing);
