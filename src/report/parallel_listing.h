// The listings of a report formatted on several threads: each listing is cut into slices of
// consecutive entries (a long entry's rows into several), formatted apart into buffers of their
// own and handed to the writer in order by the calling thread, which alone writes.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "report/text_writer.h"
#include "symbols/symbol_table.h"
#include "threads/worker_pool.h"

// The output a slice is cut at, about; small enough that a few slices per thread stay cheap to
// hold, large enough that handing one over costs little against formatting it.
inline constexpr std::size_t kListingSliceBytes = 32 * 1024;
// Listings estimated smaller than this are formatted on the calling thread alone: starting
// threads costs more than they save on small ones (in BM_PrintListingThreads a listing of 80 KB
// took longer on 2 threads than on one, one of 240 KB 0.83 x as long).
inline constexpr std::size_t kParallelListingBytes = 256 * 1024;
// Slices formatted or being formatted ahead of the writer, per thread.
inline constexpr std::size_t kSlicesPerThread = 4;

// How the listings are spread over threads.
struct ListingThreads {
  int threads = 1;  // threads that format, the calling thread among them; 1 or less: it alone
  WorkerPool* pool = nullptr;  // what the threads beside the calling one are taken from
  std::size_t slice_bytes = kListingSliceBytes;             // where slices are cut, about
  std::size_t parallel_from_bytes = kParallelListingBytes;  // smaller listings start no thread
  // Called on the formatting thread before each slice with its number; a seam for tests, which
  // throw from it.
  void (*before_slice)(std::size_t slice) = nullptr;
};

// The listings of one report over `nodes`, in name order, with the estimated size of each
// kind's entries, from which each listing's spreading is decided.
struct ReportListings {
  const std::vector<const SymbolNode*>* nodes = nullptr;
  bool no_line_numbers = false;
  ListingThreads threads;
  std::array<std::size_t, 256> kind_bytes{};  // by kind code; filled only for several threads
};

// The listings of `nodes`; with more than one thread, one pass over them estimates the sizes.
ReportListings prepare_listings(const std::vector<const SymbolNode*>& nodes, bool no_line_numbers,
                                const ListingThreads& threads);

// Writes the listing of `selector`, byte for byte what print_section writes, on the calling
// thread alone for one thread or a small listing. A failed write stops it; once every thread it
// took from the pool has returned, an exception of any of them is thrown on. A slice that a
// worker finds no storage for is formatted by the calling thread, which then throws
// std::bad_alloc only where the one-thread listing would. Writes nothing to a writer that has
// failed.
void print_listing(TextWriter& out, const ReportListings& listings, char selector);
