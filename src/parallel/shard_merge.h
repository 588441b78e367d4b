// The merge of the shards' tables into the run's one table: each shard's nodes sorted where they
// stand, then merged, in pieces that several threads merge at once, into the one ordered list
// the report reads.
#pragma once

#include <cstddef>
#include <vector>

#include "symbols/symbol_table.h"

// The merge of the sorted nodes of tables that hold no name twice, cut into pieces that can each
// be merged on its own: piece p takes the nodes of part i numbered from starts[p][i] to before
// starts[p + 1][i], and they begin at offsets[p] of the merged list.
struct MergePlan {
  std::vector<std::vector<std::size_t>> starts;  // a row per piece and a last one of the sizes
  std::vector<std::size_t> offsets;
};

// Plans the merge of `parts`, each of them through sort_symbols, in at most `pieces` pieces,
// and sizes whole.ordered for all their nodes. Throws std::bad_alloc.
MergePlan plan_merge(const std::vector<SymbolTable>& parts, std::size_t pieces, SymbolTable& whole);

// Writes the nodes of piece `piece` of `plan` in name order into their place of whole.ordered;
// pieces touch no common place, so several may be merged at once.
void merge_piece(const std::vector<SymbolTable>& parts, const MergePlan& plan, std::size_t piece,
                 SymbolTable& whole);

// After every piece is merged: makes `whole` the table of all the names of `parts`, its totals
// the parts' sums, keeping the parts' storage, so the parts are left empty. Nothing may be
// recorded into `whole`. Throws std::bad_alloc.
void adopt_merged_parts(std::vector<SymbolTable>& parts, SymbolTable& whole);
