// The shards' merge. Each piece is cut at names of the largest shard, so that pieces come out of
// about one size, and its merge looks at the next node of each shard, a handful of them.
#include "parallel/shard_merge.h"

#include <algorithm>
#include <memory>

namespace {

template <typename Blocks>
void take_blocks(Blocks& from, Blocks& into) {
  for (auto& block : from.blocks) into.blocks.push_back(std::move(block));
  from = Blocks{};
}

// The next node of each part, with its key beside it, so that choosing the smallest mostly
// compares numbers of one small array rather than loading a node of each part.
struct PartHead {
  std::uint64_t key;
  const SymbolNode* node;  // null once the part's share of the piece is used up
  std::size_t next;        // the number in the part after `node`
  std::size_t end;         // the number where the part's share of the piece ends
};

// Sorted nodes lie in order in their blocks, so the next ones are fetched ahead.
constexpr std::size_t kFetchAhead = 4;

void advance(PartHead& head, const NodeBlocks& nodes) {
  if (head.next == head.end) {
    head.node = nullptr;
    return;
  }
  if (head.next + kFetchAhead < head.end)
    __builtin_prefetch(&node_at(nodes, head.next + kFetchAhead));
  head.node = &node_at(nodes, head.next++);
  head.key = head.node->key;
}

}  // namespace

MergePlan plan_merge(const std::vector<SymbolTable>& parts, std::size_t pieces,
                     SymbolTable& whole) {
  std::size_t total = 0;
  std::size_t largest = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    total += parts[i].nodes.count;
    if (parts[i].nodes.count > parts[largest].nodes.count) largest = i;
  }
  const NodeBlocks& cutting = parts[largest].nodes;
  if (cutting.count == 0) pieces = 1;
  MergePlan plan;
  plan.starts.assign(pieces + 1, std::vector<std::size_t>(parts.size(), 0));
  plan.offsets.assign(pieces + 1, 0);
  // The cuts fall before nodes of the largest part spread evenly over it, and each of the other
  // parts is cut before its first node that sorts after that one.
  for (std::size_t piece = 1; piece <= pieces; ++piece) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const NodeBlocks& nodes = parts[i].nodes;
      std::size_t& start = plan.starts[piece][i];
      if (piece == pieces) {
        start = nodes.count;
      } else {
        const SymbolNode& cut = node_at(cutting, cutting.count * piece / pieces);
        start =
            static_cast<std::size_t>(std::lower_bound(first_node(nodes), end_of_nodes(nodes), cut,
                                                      [](const SymbolNode& a, const SymbolNode& b) {
                                                        return name_less(a.key, a, b.key, b);
                                                      }) -
                                     first_node(nodes));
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
    advance(heads[i], parts[i].nodes);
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
    advance(heads[best], parts[best].nodes);
  }
}

void adopt_merged_parts(std::vector<SymbolTable>& parts, SymbolTable& whole) {
  whole.symbol_count = 0;
  whole.symbol_space = 0;
  for (SymbolTable& part : parts) {
    whole.symbol_count += part.symbol_count;
    whole.symbol_space += part.symbol_space;
    // The merged table keeps its parts' blocks only for the nodes its list points to; it numbers
    // no node of its own.
    std::size_t count = whole.nodes.count;
    take_blocks(part.nodes, whole.nodes);
    whole.nodes.count = count;
    take_blocks(part.name_storage, whole.name_storage);
    take_blocks(part.line_storage, whole.line_storage);
    part = SymbolTable{};
  }
}
