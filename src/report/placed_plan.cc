// The plan of the listings written in place: every entry's bytes counted as the formatting will
// write them (listing_entries.h), on the threads for a large table, so that a slice's places
// follow from the slices before it.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "report/listing_entries.h"
#include "report/placed_listing.h"
#include "report/section_listing.h"

namespace {

// The pass that plans the slices: the open slice that the next entries join.
struct SlicePlanner {
  PlacedListings& listings;
  std::size_t slice_bytes;
  bool open = false;
};

void add_bytes(PlacedListings& listings, PlacedSlice& slice, std::uint8_t section,
               std::size_t bytes) {
  slice.bytes[0] += bytes;
  listings.listing_bytes[0] += bytes;
  if (section < kMostListings) {
    slice.bytes[section] += bytes;
    listings.listing_bytes[section] += bytes;
  }
}

// The rows of the long entry nodes[at] in parts: whole pieces until a part reaches the slice
// size, the row state carried from one to the next, as the formatting goes on from it. Each
// part's bytes are in bytes[0] alone.
std::vector<PlacedSlice> parts_of(const PlacedListings& listings, std::size_t at,
                                  std::size_t slice_bytes) {
  std::vector<PlacedSlice> parts;
  const SymbolNode& node = *(*listings.nodes)[at];
  RowPlace rows;
  const LineCell* first = first_piece(node);
  for (const LineCell* piece = first; piece != nullptr;) {
    PlacedSlice part{
        {kAllElements, at, at + 1, true, piece == first, piece, nullptr, rows}, {}, {}};
    std::size_t bytes = 0;
    do {
      // Counted piece by piece; the last piece's count takes in the pending lines and the end.
      const LineCell* after = next_piece(node, piece);
      bytes += piece == first ? entry_line_bytes(node) + first_rows_bytes(node, after, rows)
                              : later_rows_bytes(node, piece, after, rows);
      piece = after;
    } while (piece != nullptr && bytes < slice_bytes);
    part.slice.to = piece;
    part.bytes[0] = bytes;
    parts.push_back(part);
  }
  return parts;
}

void add_parts(PlacedListings& listings, std::vector<PlacedSlice>& parts) {
  for (PlacedSlice& part : parts) {
    std::size_t bytes = part.bytes[0];
    part.bytes[0] = 0;
    add_bytes(listings, part, listing_of(listings, *(*listings.nodes)[part.slice.begin]), bytes);
    listings.slices.push_back(part);
  }
}

void add_entry(SlicePlanner& planner, std::size_t at, std::size_t bytes) {
  PlacedListings& listings = planner.listings;
  if (planner.open && listings.slices.back().bytes[0] > 0 &&
      listings.slices.back().bytes[0] + bytes > planner.slice_bytes) {
    planner.open = false;
  }
  if (!planner.open) {
    listings.slices.push_back({{kAllElements, at, at, false, false, nullptr, nullptr, {}}, {}, {}});
    planner.open = true;
  }
  PlacedSlice& slice = listings.slices.back();
  slice.slice.end = at + 1;
  add_bytes(listings, slice, listing_of(listings, *(*listings.nodes)[at]), bytes);
}

// An entry's bytes as counted on the threads, kCountAgain when they were not (or did not fit),
// or kLongEntry for an entry cut into parts.
using CountedBytes = std::uint32_t;
constexpr CountedBytes kCountAgain = UINT32_MAX;
constexpr CountedBytes kLongEntry = UINT32_MAX - 1;
// Below this many nodes the counting stays on the calling thread.
constexpr std::size_t kNodesCountedApart = 4096;
// The nodes a thread counts at a time, taken by their number.
constexpr std::size_t kNodesPerTake = 256;

bool is_long_entry(const PlacedListings& listings, const SymbolNode& node, std::size_t bytes,
                   std::size_t slice_bytes) {
  return !listings.no_line_numbers && node.last_cell != nullptr && bytes > slice_bytes;
}

// What the threads counted: every entry's bytes, and the parts of the long entries, in order.
struct Counted {
  std::vector<CountedBytes> bytes;  // empty: the plan counts every entry itself
  std::vector<std::vector<PlacedSlice>> parts;
};

// Every entry's bytes counted over the threads, and then the long entries' parts planned over
// them, one entry a thread: a large file's rows take longer to count than to plan, and its
// longest entries (parameters met on every line) lie together in name order. Empty when the
// table is small, there is one thread or no storage for the counts.
Counted count_on_threads(const PlacedListings& listings, std::size_t slice_bytes) {
  const std::vector<const SymbolNode*>& nodes = *listings.nodes;
  const ListingThreads& threads = listings.threads;
  Counted counted;
  if (threads.pool == nullptr || threads.threads <= 1 || nodes.size() < kNodesCountedApart) {
    return counted;
  }
  std::vector<std::vector<std::size_t>> long_entries;
  try {
    counted.bytes.assign(nodes.size(), kCountAgain);
    long_entries.resize(static_cast<std::size_t>(threads.threads));
  } catch (const std::bad_alloc&) {
    return Counted{};
  }
  std::atomic<std::size_t> next{0};
  threads.pool->run_shares(threads.threads, [&](int share) {
    std::vector<std::size_t>& found = long_entries[static_cast<std::size_t>(share)];
    for (std::size_t begin; (begin = next.fetch_add(kNodesPerTake)) < nodes.size();) {
      for (std::size_t at = begin; at < std::min(begin + kNodesPerTake, nodes.size()); ++at) {
        const SymbolNode& node = *nodes[at];
        std::size_t bytes = entry_bytes(node, listings.no_line_numbers);
        if (is_long_entry(listings, node, bytes, slice_bytes)) {
          counted.bytes[at] = kLongEntry;
          found.push_back(at);
        } else if (bytes < kLongEntry) {
          counted.bytes[at] = static_cast<CountedBytes>(bytes);
        }
      }
    }
  });
  std::vector<std::size_t> long_ones;
  for (const std::vector<std::size_t>& found : long_entries) {
    long_ones.insert(long_ones.end(), found.begin(), found.end());
  }
  std::sort(long_ones.begin(), long_ones.end());
  counted.parts.resize(long_ones.size());
  std::atomic<std::size_t> next_long{0};
  threads.pool->run_shares(threads.threads, [&](int) {
    for (std::size_t i; (i = next_long.fetch_add(1)) < long_ones.size();) {
      counted.parts[i] = parts_of(listings, long_ones[i], slice_bytes);
    }
  });
  return counted;
}

void plan_slices(PlacedListings& listings) {
  SlicePlanner planner{listings, std::max<std::size_t>(listings.threads.test_seams.slice_bytes, 1)};
  const std::vector<const SymbolNode*>& nodes = *listings.nodes;
  Counted counted = count_on_threads(listings, planner.slice_bytes);
  std::size_t next_parts = 0;
  constexpr std::size_t kFetchAhead = 8;
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    if (at + kFetchAhead < nodes.size()) __builtin_prefetch(nodes[at + kFetchAhead]);
    const SymbolNode& node = *nodes[at];
    CountedBytes known = counted.bytes.empty() ? kCountAgain : counted.bytes[at];
    if (known == kLongEntry) {
      planner.open = false;
      add_parts(listings, counted.parts[next_parts++]);
      continue;
    }
    std::size_t bytes = known != kCountAgain ? known : entry_bytes(node, listings.no_line_numbers);
    if (is_long_entry(listings, node, bytes, planner.slice_bytes)) {
      planner.open = false;
      std::vector<PlacedSlice> parts = parts_of(listings, at, planner.slice_bytes);
      add_parts(listings, parts);
    } else {
      add_entry(planner, at, bytes);
    }
  }
}

}  // namespace

PlacedListings plan_placed_listings(const std::vector<const SymbolNode*>& nodes,
                                    bool no_line_numbers, const std::vector<char>& selectors,
                                    const ListingThreads& threads) {
  PlacedListings listings{&nodes, no_line_numbers, threads, selectors, {}, {}, {}, 0, 0};
  listings.listing_bytes.assign(selectors.size(), 0);
  listings.listing_of_kind.fill(kMostListings);
  for (std::size_t listing = 1; listing < selectors.size(); ++listing) {
    auto selector = static_cast<unsigned char>(selectors[listing]);
    listings.listing_of_kind[selector] = static_cast<std::uint8_t>(listing);
    // Names only jumped to are listed with the labels.
    if (selector == static_cast<unsigned char>(SymbolKind::label)) {
      listings.listing_of_kind[static_cast<unsigned char>(SymbolKind::jump)] =
          static_cast<std::uint8_t>(listing);
    }
  }
  plan_slices(listings);
  std::uint64_t total = 0;
  for (std::uint64_t bytes : listings.listing_bytes) total += bytes;
  if (total < threads.test_seams.parallel_from_bytes) {
    listings.slices.clear();
    return listings;
  }
  for (const PlacedSlice& slice : listings.slices) {
    listings.largest_slice = std::max(listings.largest_slice, slice.bytes[0]);
    listings.most_entries = std::max(listings.most_entries, slice.slice.end - slice.slice.begin);
  }
  return listings;
}

void place_slices(PlacedListings& listings, const std::vector<std::uint64_t>& listing_at) {
  std::array<std::uint64_t, kMostListings> at{};
  for (std::size_t listing = 0; listing < listing_at.size(); ++listing) {
    at[listing] = listing_at[listing];
  }
  for (PlacedSlice& slice : listings.slices) {
    for (std::size_t listing = 0; listing < kMostListings; ++listing) {
      slice.at[listing] = at[listing];
      at[listing] += slice.bytes[listing];
    }
  }
}
