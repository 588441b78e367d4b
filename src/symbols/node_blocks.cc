// The node blocks: a new block, twice the size of the last, when the last is full.
#include "symbols/node_blocks.h"

SymbolNode& add_node(NodeBlocks& nodes) {
  std::size_t room = (kFirstBlockNodes << nodes.blocks.size()) - kFirstBlockNodes;
  if (nodes.count == room) {
    // The slot first, so that a failing push_back cannot leak the block; the nodes are left
    // unset, so pages a table never reaches are never touched.
    nodes.blocks.emplace_back();
    try {
      nodes.blocks.back() = std::make_unique_for_overwrite<SymbolNode[]>(
          kFirstBlockNodes << (nodes.blocks.size() - 1));
    } catch (...) {
      nodes.blocks.pop_back();
      throw;
    }
  }
  return node_at(nodes, nodes.count++);
}
