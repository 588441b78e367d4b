// The name index: a hash table from a name to its node in the symbol table, so that a repeat, by
// far the most common recording, finds its node in a probe or two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct SymbolNode;

// One place of the index: the node's key beside its pointer, so that probing past other names
// rarely has to read a node. An empty place has no node.
struct NameSlot {
  std::uint64_t key = 0;
  SymbolNode* node = nullptr;
};

// Open addressing with linear probing over a power-of-two number of places, at most 70 % full.
struct NameIndex {
  std::vector<NameSlot> slots;
  std::size_t used = 0;
};

// The hash of `name` (whose name_key is `key`) under `seed`: names that hash alike under one
// seed are spread under another, so that no file can be written to crowd the index of a run
// whose seed it does not know. Its bits are evenly spread.
std::uint64_t seeded_name_hash(const char* name, std::uint64_t key, std::uint64_t seed);

// This run's seed, drawn the first time it is asked for and the same from then on, on every
// thread: the system's random source mixed with the clock and with where the run's stack and
// data were placed, each of which alone may be foreseeable on some system.
std::uint64_t run_name_seed();

// The hash that places `name` (whose name_key is `key`) in the index: its seeded_name_hash under
// run_name_seed(), so its high bits may also spread names over several tables of one run.
std::uint64_t name_hash(const char* name, std::uint64_t key);

// The place of `name` (whose name_key is `key`): the one holding its node, or the empty place
// where its node belongs. The place stays valid until the next note_new_name. Throws
// std::bad_alloc when the first places cannot be had.
NameSlot& find_name_slot(NameIndex& index, const char* name, std::uint64_t key);

// Counts a node just stored into the place find_name_slot gave, and grows the index when it
// gets too full. Throws std::bad_alloc, leaving the index as it was, when it cannot grow.
void note_new_name(NameIndex& index);
