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

// The hash of `name` (whose name_key is `key`) that places it in the index; its bits are evenly
// spread, so its high bits may also spread names over several tables.
std::uint64_t name_hash(const char* name, std::uint64_t key);

// The place of `name` (whose name_key is `key`): the one holding its node, or the empty place
// where its node belongs. The place stays valid until the next note_new_name. Throws
// std::bad_alloc when the first places cannot be had.
NameSlot& find_name_slot(NameIndex& index, const char* name, std::uint64_t key);

// Counts a node just stored into the place find_name_slot gave, and grows the index when it
// gets too full. Throws std::bad_alloc, leaving the index as it was, when it cannot grow.
void note_new_name(NameIndex& index);
