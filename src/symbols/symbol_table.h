// The symbol table: one node per distinct name, each with its kind, its number of occurrences
// and its occurrence list. While the analysis records, a hash index finds each name's node; after
// the last recording the nodes are put once in the order of the names' unsigned bytes, the order
// in which the report lists them (that of an in-order walk of a search tree of the names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "symbols/name_index.h"
#include "symbols/node_blocks.h"
#include "symbols/symbol_node.h"
#include "symbols/symbol_storage.h"

// Up to this many nodes (512 KiB of them) a table and its pieces stay in a processor's caches,
// where fetching ahead of a recording only costs: a file of a few thousand names is slower with
// its recordings held back for fetching ahead than recorded straight, while tens of thousands
// and more gain from it (docs/performance-log.md).
inline constexpr std::size_t kCachedNodes = 8192;

// The nodes, the index in front of them and the run-wide totals. `symbol_space` follows fixed
// figures (23 per node, 6 per cell, length + 1 per name) rather than the real sizes, so the figure
// users see never changes.
struct SymbolTable {
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
  bool no_line_numbers = false;               // when set, no occurrence lists are kept
  NodeBlocks nodes;                           // numbered as the names came, until sort_symbols
  SymbolStorage name_storage;                 // the names' copies, packed
  SymbolStorage line_storage;                 // the pieces of the occurrence lists
  NameIndex index;                            // every node by its name, until sort_symbols
  std::uint64_t name_seed = run_name_seed();  // the run's, kept at hand for every recording
  std::vector<const SymbolNode*> ordered;     // after order_symbols: every node in name order
};

// Records one occurrence of `name` in the table and returns the number of its node (numbered in
// the order the names came). Increments `counter` for every new name, and for every repeat
// unless `kind` is a variable or a parameter. Throws std::bad_alloc when storage is exhausted.
std::uint32_t record_in_table(SymbolTable& table, std::string_view name, SymbolKind kind,
                              std::int64_t line, std::int64_t& counter);

// record_in_table for a name whose name_key and name_hash are already worked out; the index
// reads only the hash's low 32 bits, so a hash carried in those alone does as well.
std::uint32_t record_hashed(SymbolTable& table, std::string_view name, std::uint64_t key,
                            std::uint64_t hash, SymbolKind kind, std::int64_t line,
                            std::int64_t& counter);

// Fetches ahead what recording the name with `hash` is going to read: the place, and, once the
// place is there, the node it holds.
void fetch_place(const SymbolTable& table, std::uint64_t hash);
void fetch_node(const SymbolTable& table, std::uint64_t hash);

// After the last recording: drops the index and sorts the nodes where they stand into name
// order, so that node_at(table.nodes, i) is the i-th name. Nothing may be recorded into the
// table afterwards. Sorting a sorted table changes nothing.
void sort_symbols(SymbolTable& table);

// sort_symbols, then fills `ordered` with every node in name order, the order the report lists
// them in. Ordering an ordered table changes nothing. Throws std::bad_alloc.
void order_symbols(SymbolTable& table);
