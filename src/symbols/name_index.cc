// The name index. Names are mostly a few bytes long, so the hash starts from the key, which the
// search works out anyway, and reads bytes only past the eighth. The seed of the run goes in
// first, so that where a name lands cannot be worked out ahead of the run.
#include "symbols/name_index.h"

#include <chrono>
#include <cstring>
#include <exception>
#include <random>

#include "symbols/symbol_table.h"

namespace {

constexpr std::size_t kFirstSlots = 1024;

std::uint64_t mix(std::uint64_t value) {
  // The finaliser of SplitMix64: every input bit moves every output bit.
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
  std::uint64_t seed =
      mix(static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  seed = mix(seed ^ reinterpret_cast<std::uintptr_t>(&stacked));
  seed = mix(seed ^ reinterpret_cast<std::uintptr_t>(&placed));
  try {
    std::random_device device;
    seed = mix(seed ^ device());
    seed = mix(seed ^ (std::uint64_t{device()} << 32));
  } catch (const std::exception&) {
    // Without a random source the clock and the addresses still differ from run to run.
  }
  return seed;
}

bool names_equal(const NameSlot& slot, const char* name, std::uint64_t key) {
  if (slot.key != key) return false;
  return (key & 0xFF) == 0 || std::strcmp(slot.node->name + kKeyBytes, name + kKeyBytes) == 0;
}

// Whether the hash of the place's name reads more than its key.
bool reads_name(const NameSlot& slot) { return slot.node != nullptr && (slot.key & 0xFF) != 0; }

NameSlot& probe(std::vector<NameSlot>& slots, const char* name, std::uint64_t key) {
  const std::size_t mask = slots.size() - 1;
  for (std::size_t at = name_hash(name, key) & mask;; at = (at + 1) & mask) {
    NameSlot& slot = slots[at];
    if (slot.node == nullptr || names_equal(slot, name, key)) return slot;
  }
}

}  // namespace

std::uint64_t seeded_name_hash(const char* name, std::uint64_t key, std::uint64_t seed) {
  std::uint64_t hash = key ^ seed;
  // A key whose last byte is zero holds the whole name.
  if ((key & 0xFF) != 0) {
    // Each byte comes in after a multiplication, so that it cannot cancel the key's last byte:
    // xored in first, ABCDEFGHX and ABCDEFGXH hashed alike under every seed.
    for (const char* byte = name + kKeyBytes; *byte != '\0'; ++byte) {
      hash = (hash * 0x100000001B3ULL) ^ static_cast<unsigned char>(*byte);
    }
  }
  return mix(hash);
}

std::uint64_t run_name_seed() {
  static const std::uint64_t seed = draw_seed();
  return seed;
}

std::uint64_t name_hash(const char* name, std::uint64_t key) {
  return seeded_name_hash(name, key, run_name_seed());
}

NameSlot& find_name_slot(NameIndex& index, const char* name, std::uint64_t key) {
  if (index.slots.empty()) index.slots.resize(kFirstSlots);
  return probe(index.slots, name, key);
}

void note_new_name(NameIndex& index) {
  ++index.used;
  if (index.used * 10 <= index.slots.size() * 7) return;
  std::vector<NameSlot> grown(index.slots.size() * 2);
  const std::vector<NameSlot>& slots = index.slots;
  const std::size_t mask = grown.size() - 1;
  // Every name lands in a random place of the grown index, and the hash of a name longer than
  // its key reads the name from its node, which lies in the order the names came in. So the
  // node's name pointer, then the name, then the new place are fetched ahead of the move.
  constexpr std::size_t kFetchNodeAhead = 24;
  constexpr std::size_t kFetchNameAhead = 16;
  constexpr std::size_t kFetchPlaceAhead = 8;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i + kFetchNodeAhead < slots.size() && reads_name(slots[i + kFetchNodeAhead])) {
      __builtin_prefetch(&slots[i + kFetchNodeAhead].node->name);
    }
    if (i + kFetchNameAhead < slots.size() && reads_name(slots[i + kFetchNameAhead])) {
      __builtin_prefetch(slots[i + kFetchNameAhead].node->name);
    }
    if (i + kFetchPlaceAhead < slots.size()) {
      const NameSlot& ahead = slots[i + kFetchPlaceAhead];
      if (ahead.node != nullptr) {
        __builtin_prefetch(&grown[name_hash(ahead.node->name, ahead.key) & mask], 1);
      }
    }
    if (slots[i].node != nullptr) probe(grown, slots[i].node->name, slots[i].key) = slots[i];
  }
  index.slots.swap(grown);
}
