// The name index: its seed, drawn once per run, so that where a name lands cannot be worked out
// ahead of the run, and its growth.
#include "symbols/name_index.h"

#include <chrono>
#include <exception>
#include <new>
#include <random>

#include "symbols/symbol_node.h"

namespace {

constexpr std::size_t kFirstSlots = 1024;
// A place's tag is also its position, so an index grows no further than 2^32 places.
constexpr std::size_t kMostSlots = std::size_t{1} << 32;

// The finaliser of SplitMix64: every input bit moves every output bit.
std::uint64_t mix_bits(std::uint64_t value) {
  value ^= value >> 30;
  value *= 0xBF58476D1CE4E5B9ULL;
  value ^= value >> 27;
  value *= 0x94D049BB133111EBULL;
  return value ^ (value >> 31);
}

// Each source is mixed in through the finaliser, so that any one of them that changes from run
// to run changes the whole seed.
std::uint64_t draw_seed() {
  static const int placed = 0;
  int stacked = 0;
  std::uint64_t seed = mix_bits(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  seed = mix_bits(seed ^ reinterpret_cast<std::uintptr_t>(&stacked));
  seed = mix_bits(seed ^ reinterpret_cast<std::uintptr_t>(&placed));
  try {
    std::random_device device;
    seed = mix_bits(seed ^ device());
    seed = mix_bits(seed ^ (std::uint64_t{device()} << 32));
  } catch (const std::exception&) {
    // Without a random source the clock and the addresses still differ from run to run.
  }
  return seed;
}

}  // namespace

std::uint64_t run_name_seed() {
  static const std::uint64_t seed = draw_seed();
  return seed;
}

void ready_index(NameIndex& index) {
  if (index.slots.empty()) index.slots.resize(kFirstSlots);
}

void note_new_name(NameIndex& index) {
  ++index.used;
  if (index.used * 10 <= index.slots.size() * 7) return;
  const std::size_t places = index.slots.size() + index.slots.size() / 2;
  if (places > kMostSlots) throw std::bad_alloc();
  std::vector<NameSlot> grown(places);
  // Names keep the order of their first places, so the grown index is written mostly in order.
  for (const NameSlot& slot : index.slots) {
    if (slot.node == 0) continue;
    std::size_t at = home_place(slot.tag, places);
    while (grown[at].node != 0) at = at + 1 == places ? 0 : at + 1;
    grown[at] = slot;
  }
  index.slots.swap(grown);
}
