// The name index: a hash table from a name to the number of its node in the symbol table, so that
// a repeat, by far the most common recording, finds its node in a probe or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// Header-only, its functions inlined into ours (third_party/xxhash).
#define XXH_INLINE_ALL
#include <xxhash.h>

// One place of the index: the low half of the name's hash beside its node's number, so that
// probing past other names rarely reads a node, and the index grows without reading any.
struct NameSlot {
  std::uint32_t tag = 0;   // the low 32 bits of the name's hash, which also place it
  std::uint32_t node = 0;  // the node's number + 1; 0 for an empty place
};

// Open addressing with linear probing, at most 70 % full. The index grows by half each time, not
// doubling, so that it stays between 47 and 70 % full and takes about 14 bytes a name: a name's
// first place is its tag scaled to the number of places, which need not be a power of two.
struct NameIndex {
  std::vector<NameSlot> slots;
  std::size_t used = 0;
};

// Where a name with `tag` is looked for first among `places`.
inline std::size_t home_place(std::uint32_t tag, std::size_t places) {
  return static_cast<std::size_t>((std::uint64_t{tag} * places) >> 32);
}

// The hash of `name` under `seed`: xxHash's XXH3, made and tested by people who study hashes, not
// a mix of our own (one that mixed the name eight bytes at a time by multiplying and xoring gave
// names that differed in the top bits of an even number of words one hash under every seed).
// Names that hash alike under one seed are spread under another, so that no file can be written
// to crowd the index of a run whose seed it does not know. Its bits are evenly spread; its low 32
// bits place the name in an index, so its high ones may spread names over several tables.
// Inline: every recording makes one.
inline std::uint64_t seeded_name_hash(std::string_view name, std::uint64_t seed) {
  return XXH3_64bits_withSeed(name.data(), name.size(), seed);
}

// This run's seed, drawn the first time it is asked for and the same from then on, on every
// thread: the system's random source mixed with the clock and with where the run's stack and
// data were placed, each of which alone may be foreseeable on some system.
std::uint64_t run_name_seed();

// The hash that places `name` in the index: its seeded_name_hash under run_name_seed().
inline std::uint64_t name_hash(std::string_view name) {
  return seeded_name_hash(name, run_name_seed());
}

// Gives the index its first places when it has none. Throws std::bad_alloc.
void ready_index(NameIndex& index);

// The place of the name with `hash`: the one holding a node for which matches(number) holds, or
// the empty place where its node belongs. The place stays valid until the next note_new_name.
// The index must be ready.
template <typename Matches>
NameSlot& find_name_slot(NameIndex& index, std::uint64_t hash, Matches matches) {
  const std::size_t places = index.slots.size();
  const auto tag = static_cast<std::uint32_t>(hash);
  for (std::size_t at = home_place(tag, places);; at = at + 1 == places ? 0 : at + 1) {
    NameSlot& slot = index.slots[at];
    if (slot.node == 0 || (slot.tag == tag && matches(slot.node - 1))) return slot;
  }
}

// Where the name with `hash` is looked for first, to fetch it ahead.
inline const NameSlot* first_place(const NameIndex& index, std::uint64_t hash) {
  return index.slots.data() + home_place(static_cast<std::uint32_t>(hash), index.slots.size());
}

// Counts a node just stored into the place find_name_slot gave, and grows the index when it
// gets too full. Throws std::bad_alloc, leaving the index as it was, when it cannot grow.
void note_new_name(NameIndex& index);
