// The nodes of a table, numbered in the order they were added, in blocks that double in size: a
// number finds its node with no search, no node ever moves while the table grows, and the nodes
// can be sorted where they stand, so that ordering them takes no second copy.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "symbols/symbol_node.h"

// Nodes in the first block; block b holds kFirstBlockNodes << b of them.
constexpr std::size_t kFirstBlockNodes = 64;

struct NodeBlocks {
  std::vector<std::unique_ptr<SymbolNode[]>> blocks;
  std::size_t count = 0;  // nodes added; those past it in the last block are unused
};

// The node numbered `number` (below blocks.count).
inline SymbolNode& node_at(const NodeBlocks& nodes, std::size_t number) {
  std::size_t spread = number + kFirstBlockNodes;
  auto block = static_cast<std::size_t>(std::bit_width(spread)) -
               static_cast<std::size_t>(std::bit_width(kFirstBlockNodes));
  return nodes.blocks[block][spread - (kFirstBlockNodes << block)];
}

// Room for one more node, numbered nodes.count - 1 once this returns, its fields unset.
// Throws std::bad_alloc when storage is exhausted, leaving the nodes as they were.
SymbolNode& add_node(NodeBlocks& nodes);

// A position among the nodes, for the standard algorithms: the nodes sort where they stand.
struct NodePosition {
  using iterator_category = std::random_access_iterator_tag;
  using value_type = SymbolNode;
  using difference_type = std::ptrdiff_t;
  using pointer = SymbolNode*;
  using reference = SymbolNode&;

  const NodeBlocks* nodes = nullptr;
  std::ptrdiff_t number = 0;

  SymbolNode& operator*() const { return node_at(*nodes, static_cast<std::size_t>(number)); }
  SymbolNode* operator->() const { return &**this; }
  SymbolNode& operator[](std::ptrdiff_t offset) const { return *(*this + offset); }
  NodePosition& operator++() { return ++number, *this; }
  NodePosition& operator--() { return --number, *this; }
  NodePosition operator++(int) { return {nodes, number++}; }
  NodePosition operator--(int) { return {nodes, number--}; }
  NodePosition& operator+=(std::ptrdiff_t offset) { return number += offset, *this; }
  NodePosition& operator-=(std::ptrdiff_t offset) { return number -= offset, *this; }
  friend NodePosition operator+(NodePosition at, std::ptrdiff_t offset) { return at += offset; }
  friend NodePosition operator+(std::ptrdiff_t offset, NodePosition at) { return at += offset; }
  friend NodePosition operator-(NodePosition at, std::ptrdiff_t offset) { return at -= offset; }
  friend std::ptrdiff_t operator-(NodePosition a, NodePosition b) { return a.number - b.number; }
  friend bool operator==(NodePosition a, NodePosition b) { return a.number == b.number; }
  friend auto operator<=>(NodePosition a, NodePosition b) { return a.number <=> b.number; }
};

inline NodePosition first_node(const NodeBlocks& nodes) { return {&nodes, 0}; }
inline NodePosition end_of_nodes(const NodeBlocks& nodes) {
  return {&nodes, static_cast<std::ptrdiff_t>(nodes.count)};
}
