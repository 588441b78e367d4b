// The symbol table: one node per distinct name, each with its kind, its number of occurrences
// and its occurrence list. While the analysis records, a hash index finds each name's node; after
// the last recording the nodes are put once in the order of the names' unsigned bytes, the order
// in which the report lists them (that of an in-order walk of a search tree of the names).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "symbols/name_index.h"
#include "symbols/symbol_storage.h"

// One-character kind codes, stored and printed as the character itself.
enum class SymbolKind : char {
  procedure = 'P',    // declared by PROCEDURE
  call = 'C',         // named by CALL, never declared
  label = 'L',        // declared by LABEL
  jump = 'J',         // named by JUMP, never declared
  execute = 'E',      // a project file named by EXECUTE or TRANSFER
  dos_command = 'D',  // the text of a COMMAND line
  variable = 'V',     // a "$" word
  parameter = '%',    // "%" and the byte after it
};

// One piece of an occurrence list: the lines of consecutive recordings, each stored as its growth
// over the line before it (the first over 0), seven bits to a byte, low bits first, the high bit
// set on every byte but a line's last. Lines are recorded in reading order, so a growth mostly
// takes one or two bytes where a linked cell per line took sixteen. The encoded bytes follow the
// header directly.
struct LineCell {
  LineCell* next;          // the following piece; null after the last
  std::uint32_t used;      // bytes of encoded lines behind the header
  std::uint32_t capacity;  // bytes behind the header
};

// How many of a name's first bytes its key holds.
constexpr std::size_t kKeyBytes = 8;

// Encoded lines a node holds itself before they move to its pieces: the first cache line of a
// node is all that a repeat reads and writes, most of the time.
constexpr std::size_t kPendingBytes = 30;

// Aligned to a cache line, so that the fields of the first line are one fetch.
struct alignas(64) SymbolNode {
  // What a repeat touches.
  std::uint64_t key;  // name_key(name), which orders most names without reading them
  std::int64_t occurrences;
  std::int64_t last_line;  // the latest recorded line, which the next one grows from
  LineCell* last_cell;     // the piece that the pending lines go into; null before the first
  SymbolKind kind;
  std::uint8_t pending_used;             // bytes of `pending` in use
  unsigned char pending[kPendingBytes];  // the latest lines, encoded as in a LineCell,
                                         // after all lines of the pieces
  // What the ordering, the report and declarations touch.
  const char* name;            // the node's own zero-terminated copy of the name
  std::int64_t declared_line;  // the declaration line, or 0 for a name never declared
  LineCell* first_cell;        // the pieces of the earlier lines, in recording order; null
                               // without line numbers or while all lines are pending
};

// The nodes, the index in front of them and the run-wide totals. `symbol_space` follows fixed
// figures (23 per node, 6 per cell, length + 1 per name) rather than the real sizes, so the figure
// users see never changes.
struct SymbolTable {
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
  bool no_line_numbers = false;            // when set, no occurrence lists are kept
  SymbolStorage storage;                   // the nodes
  SymbolStorage name_storage;              // the names' copies, packed
  SymbolStorage line_storage;              // the pieces of the occurrence lists
  NameIndex index;                         // every node by its name, until order_symbols
  std::vector<const SymbolNode*> ordered;  // after order_symbols: every node in name order
};

// The first kKeyBytes bytes of `name` as one number, the first byte most significant and the
// bytes after a shorter name's end zero, so that keys order as those bytes do.
std::uint64_t name_key(const char* name);

// Whether the name of node `a`, whose name_key is `a_key`, sorts before that of `b`: unsigned
// byte order, and a name that ends where another goes on first, as strcmp has it. The keys,
// kept beside the nodes where they are compared, settle most comparisons without reading a node.
inline bool name_less(std::uint64_t a_key, const SymbolNode& a, std::uint64_t b_key,
                      const SymbolNode& b) {
  if (a_key != b_key) return a_key < b_key;
  // Equal keys whose last byte is zero belong to one name that ended within them.
  return (a_key & 0xFF) != 0 && std::strcmp(a.name + kKeyBytes, b.name + kKeyBytes) < 0;
}

// Records one occurrence of `name` in the table. Increments `counter` for every new name, and for
// every repeat unless `kind` is a variable or a parameter. Throws std::bad_alloc when storage is
// exhausted.
void record_in_table(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                     std::int64_t& counter);

// After the last recording: fills `ordered` with every node in name order, the order the report
// lists them in. The nodes and names move to new storage in that order, so that the report reads
// them in sequence whatever order the names came in, and the index goes: nothing may be recorded
// into the table afterwards. Ordering an ordered table changes nothing. Throws std::bad_alloc.
void order_symbols(SymbolTable& table);

// Calls visit(line) for the lines encoded in the bytes from `byte` to `end`, each grown from
// `line`, which ends as the last of them.
template <typename Visit>
void for_each_encoded_line(const unsigned char* byte, const unsigned char* end, std::uint64_t& line,
                           Visit& visit) {
  while (byte != end) {
    std::uint64_t growth = 0;
    for (int shift = 0;; shift += 7) {
      growth |= static_cast<std::uint64_t>(*byte & 0x7F) << shift;
      if ((*byte++ & 0x80) == 0) break;
    }
    line += growth;  // unsigned, so that any growth wraps back exactly
    visit(static_cast<std::int64_t>(line));
  }
}

// The line numbers of a node's occurrences in recording order (empty without line numbers).
template <typename Visit>
void for_each_occurrence_line(const SymbolNode& node, Visit visit) {
  std::uint64_t line = 0;
  for (const LineCell* cell = node.first_cell; cell != nullptr; cell = cell->next) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(cell + 1);
    for_each_encoded_line(bytes, bytes + cell->used, line, visit);
  }
  for_each_encoded_line(node.pending, node.pending + node.pending_used, line, visit);
}
