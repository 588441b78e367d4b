// The listing on several threads. Slices are planned in order under one lock, each from where
// the one before it ended; any thread formats the next one planned into a slot of its own, and
// the calling thread hands the slots to the writer in order, formatting a slice straight into
// the writer when it is the next one due and no other thread has it. At most a few slots per
// thread are in use, so memory stays bounded whatever the size of the listing.
#include "report/parallel_listing.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>

#include "report/listing_entries.h"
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

// A run of whole entries, or a part of the rows of one long entry.
struct Slice {
  std::size_t begin = 0;           // the first node
  std::size_t end = 0;             // after the last node
  bool part = false;               // only some rows of nodes[begin]: the pieces from `from` to `to`
  bool opens_entry = false;        // a part that begins with the entry line and the marker
  const LineCell* from = nullptr;  // a later part's first piece
  const LineCell* to = nullptr;    // the piece after a part's last; null for the rest
  RowPlace place;                  // where a later part's rows go on from
};

enum class SlotState { free, formatting, formatted };

struct Slot {
  Slice slice;
  TextWriter text;
  SlotState state = SlotState::free;
  // Formatting the slice here found storage exhausted; the calling thread, which needs no room
  // beyond the writer's, formats it again when it is due.
  bool lacks_storage = false;
};

// Where the next slice begins: at a node, or at a piece of its rows while they go in parts.
struct PlanPlace {
  std::size_t node = 0;
  const LineCell* piece = nullptr;
  RowPlace rows;
};

// The shared state of one listing; every field below `mutex` is guarded by it, and a slot's
// slice and text belong to the thread that set it to `formatting` until it is `formatted`.
struct Listing {
  const std::vector<const SymbolNode*>& nodes;
  char selector;
  bool no_line_numbers;
  const ListingThreads& settings;
  std::mutex mutex{};
  std::condition_variable slot_freed{};   // the formatting threads wait on it
  std::condition_variable slice_ready{};  // the writer waits on it
  std::vector<Slot> slots{};
  PlanPlace next{};
  std::size_t planned = 0;  // slices planned so far; the next one gets this number
  bool planned_all = false;
  std::size_t written = 0;  // slices handed to the writer
  bool stopped = false;     // the writer failed or stops; a thread's failure is in `failure`
  std::exception_ptr failure{};
};

// After the listing stopped or ran out of slices to plan.
void wake_everyone(Listing& listing) {
  listing.slot_freed.notify_all();
  listing.slice_ready.notify_all();
}

bool is_cut_into_parts(const Listing& listing, const SymbolNode& node) {
  return !listing.no_line_numbers && node.first_cell != nullptr &&
         estimated_bytes(node, false) > listing.settings.slice_bytes;
}

// The next part of the rows at `listing.next`: whole pieces until the part is large enough.
void plan_part(Listing& listing, Slice& slice) {
  PlanPlace& next = listing.next;
  slice =
      Slice{next.node, next.node + 1, true, next.piece == nullptr, next.piece, nullptr, next.rows};
  const SymbolNode& node = *listing.nodes[next.node];
  const LineCell* piece = next.piece != nullptr ? next.piece : node.first_cell;
  std::int64_t first = next.rows.written;
  do {
    pass_piece(*piece, next.rows);
    piece = piece->next;
  } while (piece != nullptr &&
           estimated_row_bytes(next.rows.written - first) < listing.settings.slice_bytes);
  slice.to = piece;
  next.piece = piece;
  if (piece == nullptr) {
    next.node += 1;
    next.rows = RowPlace{};
  }
}

// Plans the slice after the last one planned; false when the listing has no more.
bool plan_slice(Listing& listing, Slice& slice) {
  PlanPlace& next = listing.next;
  const std::vector<const SymbolNode*>& nodes = listing.nodes;
  if (next.piece != nullptr) {
    plan_part(listing, slice);
    return true;
  }
  while (next.node < nodes.size() && !is_selected(*nodes[next.node], listing.selector)) {
    ++next.node;
  }
  if (next.node == nodes.size()) return false;
  if (is_cut_into_parts(listing, *nodes[next.node])) {
    plan_part(listing, slice);
    return true;
  }
  slice = Slice{};
  slice.begin = next.node;
  // An entry too large to join the others is alone in its slice, or cut into parts above.
  std::size_t bytes = 0;
  constexpr std::size_t kFetchAhead = 8;
  for (; next.node < nodes.size(); ++next.node) {
    if (next.node + kFetchAhead < nodes.size()) __builtin_prefetch(nodes[next.node + kFetchAhead]);
    const SymbolNode& node = *nodes[next.node];
    if (!is_selected(node, listing.selector)) continue;
    std::size_t size = estimated_bytes(node, listing.no_line_numbers);
    if (bytes > 0 && bytes + size > listing.settings.slice_bytes) break;
    bytes += size;
  }
  slice.end = next.node;
  return true;
}

void format_slice(TextWriter& out, const Listing& listing, const Slice& slice, std::size_t number) {
  if (listing.settings.before_slice != nullptr) listing.settings.before_slice(number);
  if (!slice.part) {
    put_entries(out, listing.nodes, slice.begin, slice.end, listing.selector,
                listing.no_line_numbers);
    return;
  }
  const SymbolNode& node = *listing.nodes[slice.begin];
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

bool has_free_slot(const Listing& listing) {
  return listing.planned < listing.written + listing.slots.size();
}

// Plans the next slice and formats it into its slot, the lock released meanwhile. Returns false
// when nothing is left to plan or storage ran out, which leaves the slice to the writer. Any
// other exception stops the listing and is kept for the writer.
bool format_next_into_slot(Listing& listing, std::unique_lock<std::mutex>& lock) {
  std::size_t number = listing.planned;
  Slot& slot = slot_of(listing, number);
  if (!plan_slice(listing, slot.slice)) {
    listing.planned_all = true;
    wake_everyone(listing);
    return false;
  }
  ++listing.planned;
  slot.state = SlotState::formatting;
  lock.unlock();
  std::exception_ptr failure{};
  bool lacks_storage = false;
  try {
    slot.text.used = 0;
    format_slice(slot.text, listing, slot.slice, number);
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
  } else {
    listing.slice_ready.notify_one();
  }
  return !failure && !lacks_storage;
}

// A thread's share: the next slice with a free slot, until none is left or the listing stops.
void format_slices(Listing& listing) {
  std::unique_lock<std::mutex> lock(listing.mutex);
  for (;;) {
    listing.slot_freed.wait(lock, [&listing] {
      return listing.stopped || listing.planned_all || has_free_slot(listing);
    });
    if (listing.stopped || listing.planned_all) return;
    if (!format_next_into_slot(listing, lock)) return;
  }
}

// Plans the next slice, which is the next one due, and formats it straight into `out`.
// Returns false when nothing is left to plan.
bool format_next_into_writer(TextWriter& out, Listing& listing,
                             std::unique_lock<std::mutex>& lock) {
  Slice slice;
  if (!plan_slice(listing, slice)) {
    listing.planned_all = true;
    wake_everyone(listing);
    return false;
  }
  std::size_t number = listing.planned++;
  lock.unlock();
  format_slice(out, listing, slice, number);
  lock.lock();
  ++listing.written;
  listing.slot_freed.notify_one();
  return true;
}

// Hands the due slot to `out`, or formats its slice straight into `out` when its thread found no
// storage for it.
void write_slot(TextWriter& out, Listing& listing, Slot& slot, std::unique_lock<std::mutex>& lock) {
  std::size_t number = listing.written;
  lock.unlock();
  if (slot.lacks_storage) {
    format_slice(out, listing, slot.slice, number);
  } else {
    put_finished_bytes(out, slot.text.buffer.get(), slot.text.used);
  }
  lock.lock();
  slot.lacks_storage = false;
  slot.state = SlotState::free;
  ++listing.written;
  listing.slot_freed.notify_one();
}

// The calling thread's share: every slice handed to `out` in order, formatting what no other
// thread has taken.
void write_slices(TextWriter& out, Listing& listing) {
  std::unique_lock<std::mutex> lock(listing.mutex);
  while (!listing.stopped && !out.failed) {
    if (listing.written == listing.planned) {
      if (listing.planned_all || !format_next_into_writer(out, listing, lock)) return;
      continue;
    }
    Slot& due = slot_of(listing, listing.written);
    if (due.state == SlotState::formatted) {
      write_slot(out, listing, due, lock);
    } else if (!listing.planned_all && has_free_slot(listing)) {
      format_next_into_slot(listing, lock);
    } else {
      listing.slice_ready.wait(lock);
    }
  }
}

// Stops the listing when the calling thread's share ends, also by an exception, so that the
// other shares return.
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

std::size_t listing_bytes(const ReportListings& listings, char selector) {
  if (selector == kAllElements) {
    std::size_t bytes = 0;
    for (std::size_t kind_bytes : listings.kind_bytes) bytes += kind_bytes;
    return bytes;
  }
  std::size_t bytes = listings.kind_bytes[static_cast<unsigned char>(selector)];
  if (selector == static_cast<char>(SymbolKind::label)) {
    bytes += listings.kind_bytes[static_cast<unsigned char>(SymbolKind::jump)];
  }
  return bytes;
}

void print_on_threads(TextWriter& out, const ReportListings& listings, char selector) {
  const ListingThreads& settings = listings.threads;
  Listing listing{.nodes = *listings.nodes,
                  .selector = selector,
                  .no_line_numbers = listings.no_line_numbers,
                  .settings = settings};
  listing.slots.resize(kSlicesPerThread * static_cast<std::size_t>(settings.threads));
  for (Slot& slot : listing.slots) slot.text = text_writer_in_memory(settings.slice_bytes);
  // A share that no worker takes runs after the calling thread's, which leaves it nothing to do.
  run_shares(*settings.pool, settings.threads, [&](int share) {
    if (share != 0) {
      format_slices(listing);
      return;
    }
    StopAtEnd stop{listing};
    write_slices(out, listing);
  });
  if (listing.failure) std::rethrow_exception(listing.failure);
}

}  // namespace

ReportListings prepare_listings(const std::vector<const SymbolNode*>& nodes, bool no_line_numbers,
                                const ListingThreads& threads) {
  ReportListings listings{&nodes, no_line_numbers, threads, {}};
  if (threads.threads <= 1) return listings;
  for (const SymbolNode* node : nodes) {
    listings.kind_bytes[static_cast<unsigned char>(node->kind)] +=
        estimated_bytes(*node, no_line_numbers);
  }
  return listings;
}

void print_listing(TextWriter& out, const ReportListings& listings, char selector) {
  if (out.failed) return;
  if (listings.threads.threads <= 1 || listings.threads.pool == nullptr ||
      listing_bytes(listings, selector) < listings.threads.parallel_from_bytes) {
    print_section(out, *listings.nodes, selector, listings.no_line_numbers);
    return;
  }
  print_on_threads(out, listings, selector);
}
