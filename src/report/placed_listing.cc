// The listings written in place: each thread takes the next slice by its number, formats it into
// a buffer of its own that holds it whole, writes it at its place and copies its entries' bytes
// to their sections' places.
#include "report/placed_listing.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "report/listing_entries.h"
#include "report/section_listing.h"

namespace {

// A writer that must never flush: its buffer holds a whole slice, so a flush would mean that
// the slice outgrew its planned size.
struct HeldSink final : TextSink {
  bool take(const char*, std::size_t) override { return false; }
};

// Hands what a writer flushes to the file at `at`, and moves on past it.
struct PlacedSink final : TextSink {
  explicit PlacedSink(const PlacedFile& placed) : file(placed) {}
  bool take(const char* data, std::size_t size) override {
    if (!write_all_at(file.fd, data, size, at, file.write_at)) return false;
    at += size;
    return true;
  }
  PlacedFile file;
  std::uint64_t at = 0;
};

// A thread's buffers: a slice formatted whole, where its entries begin, and its entries
// gathered by section.
struct SliceBuffers {
  TextWriter text;
  std::unique_ptr<std::size_t[]> starts;
  std::unique_ptr<char[]> gathered;
};

SliceBuffers slice_buffers(const PlacedListings& listings) {
  SliceBuffers buffers;
  buffers.text =
      text_writer_to(std::make_unique<HeldSink>(), listings.largest_slice + kLargestReservation);
  buffers.starts.reset(new std::size_t[listings.most_entries + 1]);
  buffers.gathered.reset(new char[std::max<std::size_t>(listings.largest_slice, 1)]);
  return buffers;
}

struct PlacedRound {
  const PlacedListings& listings;
  PlacedFile file;
  std::atomic<std::size_t> next{0};  // the number of the next slice to take
  std::atomic<bool> stopped{false};  // a write failed or a share threw; no more is taken
  std::atomic<bool> failed{false};   // a write failed
};

void format_slice(TextWriter& out, const PlacedListings& listings, const ListingSlice& slice,
                  char selector) {
  if (!slice.part) {
    put_entries(out, *listings.nodes, slice.begin, slice.end, selector, listings.no_line_numbers);
    return;
  }
  const SymbolNode& node = *(*listings.nodes)[slice.begin];
  RowPlace rows = slice.place;
  if (slice.opens_entry) {
    put_entry_line(out, node);
    put_first_rows(out, node, slice.to, rows);
  } else {
    put_later_rows(out, node, slice.from, slice.to, rows);
  }
}

// Copies the entries of a whole slice, formatted in `buffers`, to their sections, gathered
// there section after section, and writes each section's share at its place.
bool copy_to_sections(const PlacedRound& round, SliceBuffers& buffers, const PlacedSlice& placed) {
  const PlacedListings& listings = round.listings;
  const ListingSlice& slice = placed.slice;
  std::array<std::size_t, kMostListings> into{};
  for (std::size_t listing = 1, at = 0; listing < kMostListings; ++listing) {
    into[listing] = at;
    at += placed.bytes[listing];
  }
  const char* text = buffers.text.buffer.get();
  buffers.starts[slice.end - slice.begin] = buffers.text.used;
  for (std::size_t i = slice.begin; i < slice.end; ++i) {
    std::uint8_t section = listing_of(listings, *(*listings.nodes)[i]);
    if (section >= kMostListings) continue;
    std::size_t begin = buffers.starts[i - slice.begin];
    std::size_t size = buffers.starts[i - slice.begin + 1] - begin;
    std::memcpy(buffers.gathered.get() + into[section], text + begin, size);
    into[section] += size;
  }
  for (std::size_t listing = 1; listing < kMostListings; ++listing) {
    std::size_t size = placed.bytes[listing];
    if (size == 0) continue;
    if (!write_all_at(round.file.fd, buffers.gathered.get() + into[listing] - size, size,
                      placed.at[listing], round.file.write_at)) {
      return false;
    }
  }
  return true;
}

// Formats slice `number` into the thread's buffers and writes it, and its entries' copies, at
// their places. False when a write failed or the slice is not the size planned.
bool place_slice(const PlacedRound& round, SliceBuffers& buffers, std::size_t number) {
  const PlacedListings& listings = round.listings;
  const PlacedSlice& placed = listings.slices[number];
  const ListingSlice& slice = placed.slice;
  TextWriter& text = buffers.text;
  text.used = 0;
  if (slice.part) {
    format_slice(text, listings, slice, kAllElements);
  } else {
    put_entries_noting_starts(text, *listings.nodes, slice.begin, slice.end,
                              listings.no_line_numbers, buffers.starts.get());
  }
  if (text.failed || text.used != placed.bytes[0]) return false;
  if (!write_all_at(round.file.fd, text.buffer.get(), text.used, placed.at[0],
                    round.file.write_at)) {
    return false;
  }
  if (!slice.part) return copy_to_sections(round, buffers, placed);
  std::uint8_t section = listing_of(listings, *(*listings.nodes)[slice.begin]);
  return section >= kMostListings || write_all_at(round.file.fd, text.buffer.get(), text.used,
                                                  placed.at[section], round.file.write_at);
}

// Formats slice `number` through `spare`, which needs no storage of its own: each listing's
// share formatted again, straight to its place.
bool place_slice_again(const PlacedRound& round, TextWriter& spare, PlacedSink& sink,
                       std::size_t number) {
  const PlacedListings& listings = round.listings;
  const PlacedSlice& placed = listings.slices[number];
  for (std::size_t listing = 0; listing < listings.selectors.size(); ++listing) {
    if (placed.bytes[listing] == 0) continue;
    sink.at = placed.at[listing];
    format_slice(spare, listings, placed.slice, listings.selectors[listing]);
    if (!flush_text(spare) || sink.at != placed.at[listing] + placed.bytes[listing]) return false;
  }
  return true;
}

// One share of the round: the next slice until none is left or the round stops. A worker
// without storage for its buffers leaves its slices to the others; the calling thread
// (`spare` set) then takes the rest through it.
void place_slices_of_share(PlacedRound& round, TextWriter* spare, PlacedSink* sink) {
  SliceBuffers buffers;
  bool has_buffers = true;
  try {
    buffers = slice_buffers(round.listings);
  } catch (const std::bad_alloc&) {
    if (spare == nullptr) return;
    has_buffers = false;
  }
  const ListingTestSeams& seams = round.listings.threads.test_seams;
  try {
    while (!round.stopped.load(std::memory_order_relaxed)) {
      std::size_t number = round.next.fetch_add(1, std::memory_order_relaxed);
      if (number >= round.listings.slices.size()) return;
      if (seams.before_slice != nullptr) seams.before_slice(number);
      bool written = has_buffers ? place_slice(round, buffers, number)
                                 : place_slice_again(round, *spare, *sink, number);
      if (!written) {
        round.failed = true;
        round.stopped = true;
        return;
      }
    }
  } catch (...) {
    round.stopped = true;
    throw;
  }
}

}  // namespace

bool write_placed_listings(const PlacedListings& listings, const PlacedFile& file,
                           TextWriter& spare) {
  if (listings.slices.empty()) return true;
  auto sink = std::make_unique<PlacedSink>(file);
  PlacedSink* spare_sink = sink.get();
  spare.used = 0;
  spare.sink = std::move(sink);
  PlacedRound round{listings, file};
  const ListingThreads& threads = listings.threads;
  int shares = threads.pool == nullptr ? 1 : std::max(threads.threads, 1);
  shares = static_cast<int>(
      std::min<std::size_t>(static_cast<std::size_t>(shares), listings.slices.size()));
  auto share = [&](int number) {
    if (number == 0) {
      place_slices_of_share(round, &spare, spare_sink);
    } else {
      place_slices_of_share(round, nullptr, nullptr);
    }
  };
  if (shares <= 1) {
    share(0);
  } else {
    threads.pool->run_shares(shares, share);
  }
  return !round.failed;
}
