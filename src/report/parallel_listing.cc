// The listings on several threads. The slices are all planned before the round starts, so a
// thread takes the next one by its number alone and formats it into a slot of its own; the
// calling thread hands the slots to the writer in order, formatting straight into the writer a
// due slice that no thread has taken or that its thread found no storage for. At most a few
// slots per thread are in use, so memory stays bounded whatever the size of the listings.
#include "report/parallel_listing.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <string>

#include "report/report_texts.h"
#include "report/section_listing.h"

namespace {

// An entry line with a name of the usual width and the longest TYPE text.
constexpr std::size_t kEntryLineBytes = kCountWidth + 2 + kNameWidth + 2 + 22 + 2;
// A row's fixed bytes besides its fields: the indent or marker and the line end.
constexpr std::size_t kRowBytes = 5 + 2;

std::size_t estimated_row_bytes(std::int64_t lines) {
  auto count = static_cast<std::size_t>(lines);
  return count * kLineWidth + (count / kLinesPerRow + 1) * kRowBytes;
}

std::size_t estimated_bytes(const SymbolNode& node, bool no_line_numbers) {
  return kEntryLineBytes + (no_line_numbers ? 0 : estimated_row_bytes(node.occurrences));
}

// One listing's slices while the pass cuts them: the slice that the next entries join.
struct Cutting {
  std::vector<ListingSlice> slices;
  bool open = false;      // the last slice may take more entries
  std::size_t bytes = 0;  // the estimated bytes of its entries
};

// The planning pass over the nodes; a node goes to the listing of all elements and to the one
// listing of its kind, if that is written.
struct Planner {
  const std::vector<const SymbolNode*>& nodes;
  bool no_line_numbers;
  std::size_t slice_bytes;
  std::vector<Cutting> cuttings;           // one per listing
  std::array<std::size_t, 256> by_kind{};  // a kind's listing, or its number when none
  std::vector<ListingSlice> parts{};       // the parts of the long entry being placed
  std::size_t total = 0;                   // every listing's estimated bytes
};

bool is_cut_into_parts(const Planner& planner, const SymbolNode& node) {
  return !planner.no_line_numbers && node.last_cell != nullptr &&
         estimated_bytes(node, false) > planner.slice_bytes;
}

// The parts of the rows of the long entry nodes[at]: whole pieces until a part is large enough,
// the row state carried from one to the next.
void plan_parts(Planner& planner, std::size_t at) {
  planner.parts.clear();
  RowPlace rows;
  const SymbolNode& node = *planner.nodes[at];
  for (const LineCell* piece = first_piece(node); piece != nullptr;) {
    ListingSlice part{0, at, at + 1, true, planner.parts.empty(), piece, nullptr, rows};
    std::int64_t first = rows.written;
    do {
      pass_piece(node, piece, rows);
      piece = next_piece(node, piece);
    } while (piece != nullptr && estimated_row_bytes(rows.written - first) < planner.slice_bytes);
    part.to = piece;
    planner.parts.push_back(part);
  }
}

void close_slice(Cutting& cutting, std::size_t end) {
  if (cutting.open) cutting.slices.back().end = end;
  cutting.open = false;
}

// Adds nodes[at] to the listing of `selector`: to its open slice while that stays within the
// size, else to a new one; a long entry is alone in its parts.
void place_node(Planner& planner, Cutting& cutting, char selector, std::size_t at,
                std::size_t bytes, bool long_entry) {
  if (long_entry) {
    close_slice(cutting, at);
    for (ListingSlice part : planner.parts) {
      part.selector = selector;
      cutting.slices.push_back(part);
    }
    return;
  }
  if (cutting.open && cutting.bytes > 0 && cutting.bytes + bytes > planner.slice_bytes) {
    close_slice(cutting, at);
  }
  if (!cutting.open) {
    cutting.slices.push_back(ListingSlice{selector, at, at, false, false, nullptr, nullptr, {}});
    cutting.open = true;
    cutting.bytes = 0;
  }
  cutting.bytes += bytes;
}

void plan_slices(ReportListings& listings) {
  const ListingThreads& threads = listings.threads;
  Planner planner{*listings.nodes, listings.no_line_numbers, threads.test_seams.slice_bytes,
                  std::vector<Cutting>(listings.selectors.size())};
  const std::size_t none = listings.selectors.size();
  planner.by_kind.fill(none);
  for (std::size_t listing = 1; listing < listings.selectors.size(); ++listing) {
    auto selector = static_cast<unsigned char>(listings.selectors[listing]);
    planner.by_kind[selector] = listing;
    // Names only jumped to are listed with the labels.
    if (selector == static_cast<unsigned char>(SymbolKind::label)) {
      planner.by_kind[static_cast<unsigned char>(SymbolKind::jump)] = listing;
    }
  }
  const std::vector<const SymbolNode*>& nodes = planner.nodes;
  constexpr std::size_t kFetchAhead = 8;
  for (std::size_t at = 0; at < nodes.size(); ++at) {
    if (at + kFetchAhead < nodes.size()) __builtin_prefetch(nodes[at + kFetchAhead]);
    const SymbolNode& node = *nodes[at];
    std::size_t bytes = estimated_bytes(node, listings.no_line_numbers);
    bool long_entry = is_cut_into_parts(planner, node);
    if (long_entry) plan_parts(planner, at);
    place_node(planner, planner.cuttings[0], kAllElements, at, bytes, long_entry);
    planner.total += bytes;
    std::size_t section = planner.by_kind[static_cast<unsigned char>(node.kind)];
    if (section != none) {
      place_node(planner, planner.cuttings[section], listings.selectors[section], at, bytes,
                 long_entry);
      planner.total += bytes;
    }
  }
  if (planner.total < threads.test_seams.parallel_from_bytes) return;
  for (Cutting& cutting : planner.cuttings) {
    close_slice(cutting, nodes.size());
    listings.slices.insert(listings.slices.end(), cutting.slices.begin(), cutting.slices.end());
    listings.ends.push_back(listings.slices.size());
  }
}

enum class SlotState { free, formatting, formatted };

// A slice's text stays in its writer's buffer, which holds a slice of the usual size whole, and
// only what goes beyond it flows into `bytes`, which keeps its room from one slice to the next:
// the calling thread hands the buffer to the file as it stands, with no copy.
constexpr std::size_t kSlotBufferBytes = kListingSliceBytes + kListingSliceBytes / 4;

struct Slot {
  std::string bytes;
  TextWriter text;  // on `bytes`
  SlotState state = SlotState::free;
  // Formatting the slice here found storage exhausted; the calling thread, which needs no room
  // beyond the writer's, formats it again when it is due.
  bool lacks_storage = false;
};

// The shared state of a report's listings; every field below `mutex` is guarded by it, and a
// slot's text belongs to the thread that set it to `formatting` until it is `formatted`.
struct Listing {
  const ReportListings& listings;
  std::mutex mutex{};
  std::condition_variable slot_freed{};   // the workers wait on it
  std::condition_variable slice_ready{};  // the writer waits on it
  std::vector<Slot> slots{};
  std::size_t taken = 0;    // slices taken by a thread so far; the next one taken gets this number
  std::size_t written = 0;  // slices handed to the writer
  bool stopped = false;     // the writer is done or stops; a worker's failure is in `failure`
  std::exception_ptr failure{};
};

void wake_everyone(Listing& listing) {
  listing.slot_freed.notify_all();
  listing.slice_ready.notify_all();
}

void format_slice(TextWriter& out, const Listing& listing, std::size_t number) {
  const ReportListings& listings = listing.listings;
  const ListingSlice& slice = listings.slices[number];
  if (listings.threads.test_seams.before_slice != nullptr) {
    listings.threads.test_seams.before_slice(number);
  }
  if (!slice.part) {
    put_entries(out, *listings.nodes, slice.begin, slice.end, slice.selector,
                listings.no_line_numbers);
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

Slot& slot_of(Listing& listing, std::size_t number) {
  return listing.slots[number % listing.slots.size()];
}

bool can_take_into_slot(const Listing& listing) {
  return listing.taken < listing.listings.slices.size() &&
         listing.taken < listing.written + listing.slots.size();
}

// Takes the next slice, which has a free slot, and formats it there with the lock released.
// Storage exhausted leaves the slice to the writer and returns false; any other exception stops
// the listing, is kept for the writer and returns false.
bool format_into_slot(Listing& listing, std::unique_lock<std::mutex>& lock) {
  std::size_t number = listing.taken++;
  Slot& slot = slot_of(listing, number);
  slot.state = SlotState::formatting;
  lock.unlock();
  std::exception_ptr failure{};
  bool lacks_storage = false;
  try {
    // The slot's buffer is had by the first thread that formats into it, so that a thread
    // that finds no storage for it leaves the slice to the calling thread as for any other lack.
    if (slot.text.buffer == nullptr)
      slot.text = text_writer_for_string(slot.bytes, kSlotBufferBytes);
    slot.text.used = 0;  // what a slice that lacked storage left
    slot.bytes.clear();
    format_slice(slot.text, listing, number);
  } catch (const std::bad_alloc&) {
    lacks_storage = true;
  } catch (...) {
    failure = std::current_exception();
  }
  lock.lock();
  slot.state = SlotState::formatted;
  slot.lacks_storage = lacks_storage;
  if (failure) {
    if (!listing.failure) listing.failure = failure;
    listing.stopped = true;
    wake_everyone(listing);
    return false;
  }
  listing.slice_ready.notify_one();
  return !lacks_storage;
}

// A worker's share: the next slice with a free slot, until none is left, the listing stops or
// the worker finds no storage.
void format_slices(Listing& listing) {
  const std::size_t count = listing.listings.slices.size();
  std::unique_lock<std::mutex> lock(listing.mutex);
  for (;;) {
    listing.slot_freed.wait(lock, [&] {
      return listing.stopped || listing.taken == count || can_take_into_slot(listing);
    });
    if (listing.stopped || listing.taken == count) return;
    if (!format_into_slot(listing, lock)) return;
  }
}

// Hands the slices up to `end` to `out` in order: a slot as it stands, or, for a due slice that
// no thread has taken or whose thread lacked storage, the slice formatted straight into `out`.
// While the due slice is still being formatted, the calling thread formats a later one into its
// slot as a worker would. False when the listing stopped or a write failed.
bool hand_over(TextWriter& out, Listing& listing, std::size_t end) {
  std::unique_lock<std::mutex> lock(listing.mutex);
  while (!listing.stopped && !out.failed && listing.written < end) {
    std::size_t number = listing.written;
    Slot& due = slot_of(listing, number);
    bool untaken = listing.taken == number;
    if (!untaken && due.state != SlotState::formatted) {
      if (can_take_into_slot(listing)) {
        format_into_slot(listing, lock);
      } else {
        listing.slice_ready.wait(lock);
      }
      continue;
    }
    if (untaken) ++listing.taken;
    lock.unlock();
    if (untaken || due.lacks_storage) {
      format_slice(out, listing, number);
    } else {
      put_finished_bytes(out, due.bytes.data(), due.bytes.size());
      put_finished_bytes(out, due.text.buffer.get(), due.text.used);
    }
    lock.lock();
    due.lacks_storage = false;
    due.state = SlotState::free;
    ++listing.written;
    listing.slot_freed.notify_one();
  }
  return !listing.stopped && !out.failed;
}

// Stops the listing when the calling thread's share ends, also by an exception, so that the
// workers' shares return.
struct StopAtEnd {
  Listing& listing;
  ~StopAtEnd() {
    {
      std::lock_guard<std::mutex> lock(listing.mutex);
      listing.stopped = true;
    }
    wake_everyone(listing);
  }
};

void write_on_threads(TextWriter& out, const ReportListings& listings,
                      const std::function<void(std::size_t)>& before_listing) {
  const ListingThreads& threads = listings.threads;
  // No more threads than slices: a small report starts few.
  const int shares =
      static_cast<int>(std::min(static_cast<std::size_t>(threads.threads), listings.slices.size()));
  Listing listing{listings};
  listing.slots.resize(kSlicesPerThread * static_cast<std::size_t>(shares));
  // A share that no worker takes runs after the calling thread's, which leaves it nothing to do.
  threads.pool->run_shares(shares, [&](int share) {
    if (share != 0) {
      format_slices(listing);
      return;
    }
    StopAtEnd stop{listing};
    for (std::size_t i = 0; i < listings.selectors.size(); ++i) {
      before_listing(i);
      if (!hand_over(out, listing, listings.ends[i])) return;
    }
  });
  if (listing.failure) std::rethrow_exception(listing.failure);
}

}  // namespace

ReportListings prepare_listings(const std::vector<const SymbolNode*>& nodes, bool no_line_numbers,
                                const std::vector<char>& selectors, const ListingThreads& threads) {
  ReportListings listings{&nodes, no_line_numbers, threads, selectors, {}, {}};
  if (threads.threads > 1 && threads.pool != nullptr && !selectors.empty()) {
    plan_slices(listings);
  }
  return listings;
}

void write_listings(TextWriter& out, const ReportListings& listings,
                    const std::function<void(std::size_t)>& before_listing) {
  if (out.failed) return;
  if (!listings.slices.empty()) {
    write_on_threads(out, listings, before_listing);
    return;
  }
  for (std::size_t i = 0; i < listings.selectors.size(); ++i) {
    before_listing(i);
    print_section(out, *listings.nodes, listings.selectors[i], listings.no_line_numbers);
  }
}
