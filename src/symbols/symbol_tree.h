// The symbol table: one node per distinct name in a balanced search tree ordered by the name's
// unsigned bytes, each with its kind, its number of occurrences and its occurrence list.
#pragma once

#include <cstdint>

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

// One cell of an occurrence list.
struct LineCell {
  std::int64_t line;  // a line number counted from 1; 0 in the head cell of an undeclared name
  LineCell* next;     // the following cell; never followed past the last occurrence
};

struct SymbolNode {
  const char* name;  // the node's own zero-terminated copy of the name
  SymbolKind kind;
  std::int8_t height;  // of the subtree rooted here, for balancing; a leaf has 1
  std::int64_t occurrences;
  LineCell* first_cell;  // head cell: the declaration line or 0, then `occurrences` cells
  LineCell* last_cell;   // the tail while recording; the report's cursor afterwards
  SymbolNode* left;      // names that sort before `name`
  SymbolNode* right;     // names that sort after `name`
};

// The tree and its run-wide totals. `symbol_space` follows fixed figures (23 per node, 6 per
// cell, length + 1 per name) rather than the real sizes, so the figure users see never changes.
struct SymbolTable {
  SymbolNode* root = nullptr;
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
  bool no_line_numbers = false;  // when set, no occurrence lists are kept
  SymbolStorage storage;
};

// Records one occurrence of `name` in the subtree at `root` and returns the subtree's root after
// the recording, which the caller stores in place of `root`. Increments `counter` for every new
// name, and for every repeat unless `kind` is a variable or a parameter. Throws std::bad_alloc
// when storage is exhausted.
SymbolNode* record_symbol(SymbolTable& table, SymbolNode* root, const char* name, SymbolKind kind,
                          std::int64_t line, std::int64_t& counter);

// Records into the whole tree: table.root = record_symbol(table, table.root, ...).
void record_in_table(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                     std::int64_t& counter);

// The line numbers of a node's occurrences in recording order (empty without line numbers);
// walks `occurrences` cells from the head cell and leaves `last_cell` alone.
template <typename Visit>
void for_each_occurrence_line(const SymbolNode& node, Visit visit) {
  if (node.first_cell == nullptr) return;
  const LineCell* cell = node.first_cell->next;
  for (std::int64_t i = 0; i < node.occurrences; ++i, cell = cell->next) visit(cell->line);
}
