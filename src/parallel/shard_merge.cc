// The shards' merge. Each piece is cut at names of the largest shard, so that pieces come out of
// about one size, and its merge looks at the next node of each shard, a handful of them.
#include "parallel/shard_merge.h"

#include <algorithm>
#include <memory>

namespace {

void take_blocks(SymbolStorage& from, SymbolStorage& into) {
  for (std::unique_ptr<std::byte[]>& block : from.blocks) into.blocks.push_back(std::move(block));
  from = SymbolStorage{};
}

// The next node of each part, with its key beside it, so that choosing the smallest mostly
// compares numbers of one small array rather than loading a node of each part.
struct PartHead {
  std::uint64_t key;
  const SymbolNode* node;  // null once the part's share of the piece is used up
  std::size_t next;        // the index in the part's `ordered` after `node`
  std::size_t end;         // the index where the part's share of the piece ends
};

void advance(PartHead& head, const std::vector<const SymbolNode*>& ordered) {
  if (head.next == head.end) {
    head.node = nullptr;
    return;
  }
  head.node = ordered[head.next++];
  head.key = head.node->key;
}

bool node_sorts_before(const SymbolNode* a, const SymbolNode* b) {
  return name_less(a->key, *a, b->key, *b);
}

}  // namespace

MergePlan plan_merge(const std::vector<SymbolTable>& parts, std::size_t pieces,
                     SymbolTable& whole) {
  std::size_t total = 0;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    total += parts[i].ordered.size();
    if (parts[i].ordered.size() > parts[largest].ordered.size()) largest = i;
  }
  const std::vector<const SymbolNode*>& cutting = parts[largest].ordered;
  if (cutting.empty()) pieces = 1;
  MergePlan plan;
  plan.starts.assign(pieces + 1, std::vector<std::size_t>(parts.size(), 0));
  plan.offsets.assign(pieces + 1, 0);
  // The cuts fall before nodes of the largest part spread evenly over it, and each of the other
  // parts is cut before its first node that sorts after that one.
  for (std::size_t piece = 1; piece <= pieces; ++piece) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const std::vector<const SymbolNode*>& ordered = parts[i].ordered;
      std::size_t& start = plan.starts[piece][i];
      if (piece == pieces) {
        start = ordered.size();
      } else {
        const SymbolNode* cut = cutting[cutting.size() * piece / pieces];
        start = static_cast<std::size_t>(
            std::lower_bound(ordered.begin(), ordered.end(), cut, node_sorts_before) -
            ordered.begin());
      }
      plan.offsets[piece] += start;
    }
  }
  whole.ordered.assign(total, nullptr);
  return plan;
}

void merge_piece(const std::vector<SymbolTable>& parts, const MergePlan& plan, std::size_t piece,
                 SymbolTable& whole) {
  std::vector<PartHead> heads(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    heads[i] = PartHead{0, nullptr, plan.starts[piece][i], plan.starts[piece + 1][i]};
    advance(heads[i], parts[i].ordered);
  }
  // A part per shard, a handful: the smallest head is found by looking at each.
  for (std::size_t at = plan.offsets[piece]; at < plan.offsets[piece + 1]; ++at) {
    std::size_t best = parts.size();
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (heads[i].node == nullptr) continue;
      if (best == parts.size() ||
          name_less(heads[i].key, *heads[i].node, heads[best].key, *heads[best].node)) {
        best = i;
      }
    }
    whole.ordered[at] = heads[best].node;
    advance(heads[best], parts[best].ordered);
  }
}

void adopt_merged_parts(std::vector<SymbolTable>& parts, SymbolTable& whole) {
  whole.symbol_count = 0;
  whole.symbol_space = 0;
  for (SymbolTable& part : parts) {
    whole.symbol_count += part.symbol_count;
    whole.symbol_space += part.symbol_space;
    take_blocks(part.storage, whole.storage);
    take_blocks(part.name_storage, whole.name_storage);
    take_blocks(part.line_storage, whole.line_storage);
    part = SymbolTable{};
  }
}
