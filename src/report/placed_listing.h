// The listings of a report written in place: one pass over the table gives every entry's exact
// bytes and cuts the listing of all elements into slices, so that each slice's bytes, and those
// of the same entries in their category section, have known places in a file of known size.
// The threads of one round of the run's pool then format the slices and write them where they
// go, each on its own; an entry is formatted once, for the listing of all elements, and its
// bytes are copied to its section.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/descriptor_io_all.h"
#include "report/parallel_listing.h"

// The listing of all elements and the six category sections.
inline constexpr std::size_t kMostListings = 7;

// A slice of the listing of all elements, and where its bytes go in every listing.
struct PlacedSlice {
  ListingSlice slice;                              // its selector is kAllElements
  std::array<std::size_t, kMostListings> bytes{};  // its bytes in each listing, [0] all of them
  std::array<std::uint64_t, kMostListings> at{};   // where those bytes begin in the file
};

// Every listing of a report, planned for its place in the file.
struct PlacedListings {
  const std::vector<const SymbolNode*>* nodes = nullptr;
  bool no_line_numbers = false;
  ListingThreads threads;
  std::vector<char> selectors;  // the listings in the order the report writes them, 'A' first
  // A kind's listing, or kMostListings when its section is not written.
  std::array<std::uint8_t, 256> listing_of_kind{};
  std::vector<PlacedSlice> slices;           // empty when the listings are too small to place
  std::vector<std::uint64_t> listing_bytes;  // each listing's bytes
  std::size_t largest_slice = 0;             // the most bytes of one slice
  std::size_t most_entries = 0;              // the most nodes one slice lists
};

// The listing that lists `node` besides the listing of all elements, or kMostListings for none.
inline std::uint8_t listing_of(const PlacedListings& listings, const SymbolNode& node) {
  return listings.listing_of_kind[static_cast<unsigned char>(node.kind)];
}

// The listings of `selectors` (at most kMostListings, 'A' first) over `nodes`, their slices
// planned when they hold at least the threads' threshold in all; a slice holds about the
// threads' slice size. Throws std::bad_alloc.
PlacedListings plan_placed_listings(const std::vector<const SymbolNode*>& nodes,
                                    bool no_line_numbers, const std::vector<char>& selectors,
                                    const ListingThreads& threads);

// Gives every slice its places, listing i beginning at byte listing_at[i] of the file.
void place_slices(PlacedListings& listings, const std::vector<std::uint64_t>& listing_at);

// Where a placed report is written.
struct PlacedFile {
  int fd = -1;
  DescriptorWriteAt write_at = nullptr;  // null: write_descriptor_at
};

// Writes every slice at its places in `file`, in one round of the pool. A thread that finds no
// storage for its buffers leaves its slices to the others; the calling thread then formats them
// through `spare`, whose sink it replaces, formatting the section's entries again rather than
// copying them, so storage runs out only where the one-thread listing would. False when a write
// failed (or a slice came out other than its planned size); once every thread of the round has
// returned, an exception of any of them is thrown on.
bool write_placed_listings(const PlacedListings& listings, const PlacedFile& file,
                           TextWriter& spare);
