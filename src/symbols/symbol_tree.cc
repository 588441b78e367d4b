// Recording into the symbol tree: find or create the name's node, count the occurrence, append
// its line, promote the kind, and keep the tree balanced (AVL) so that generated scripts whose
// names arrive in ascending order do not turn the tree into a chain.
#include "symbols/symbol_tree.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The fixed figures of the space accounting, whatever the real structures take.
constexpr std::int64_t kNodeSpace = 23;
constexpr std::int64_t kCellSpace = 6;

bool is_declaring(SymbolKind kind) {
  return kind == SymbolKind::procedure || kind == SymbolKind::label;
}

bool counts_repeats(SymbolKind kind) {
  return kind != SymbolKind::variable && kind != SymbolKind::parameter;
}

SymbolNode* new_symbol_node(SymbolTable& table) {
  table.symbol_space += kNodeSpace;
  return static_cast<SymbolNode*>(
      request_storage(table.storage, sizeof(SymbolNode), alignof(SymbolNode)));
}

// Pieces grow with the list, so a name met once takes little and a frequent one few pieces.
constexpr std::uint32_t kFirstCellBytes = 16;
constexpr std::uint32_t kLargestCellBytes = 1024;
// The most bytes one line takes: 64 bits, seven to a byte.
constexpr std::uint32_t kLongestEncodedLine = 10;

LineCell* new_line_cell(SymbolTable& table, std::uint32_t capacity) {
  void* storage =
      request_storage(table.line_storage, sizeof(LineCell) + capacity, alignof(LineCell));
  return new (storage) LineCell{nullptr, 0, capacity};
}

// Appends `line` to the node's list, in a new piece when the last one might not hold it.
void append_line(SymbolTable& table, SymbolNode& node, std::int64_t line) {
  LineCell* cell = node.last_cell;
  if (cell == nullptr || cell->capacity - cell->used < kLongestEncodedLine) {
    std::uint32_t capacity =
        cell == nullptr ? kFirstCellBytes : std::min(cell->capacity * 2, kLargestCellBytes);
    LineCell* added = new_line_cell(table, capacity);
    (cell == nullptr ? node.first_cell : cell->next) = added;
    node.last_cell = cell = added;
  }
  auto* byte = reinterpret_cast<unsigned char*>(cell + 1) + cell->used;
  unsigned char* start = byte;
  std::uint64_t growth =
      static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(node.last_line);
  for (; growth >= 0x80; growth >>= 7) *byte++ = static_cast<unsigned char>(growth | 0x80);
  *byte++ = static_cast<unsigned char>(growth);
  cell->used += static_cast<std::uint32_t>(byte - start);
  node.last_line = line;
}

const char* copy_symbol_name(SymbolTable& table, const char* name) {
  std::size_t size = std::strlen(name) + 1;
  table.symbol_space += static_cast<std::int64_t>(size);
  auto* copy = static_cast<char*>(request_storage(table.storage, size, 1));
  std::memcpy(copy, name, size);
  return copy;
}

// The accounting still counts a head cell and one cell per occurrence.
SymbolNode* new_symbol(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                       std::int64_t& counter) {
  ++counter;
  ++table.symbol_count;
  SymbolNode* node = new_symbol_node(table);
  *node = SymbolNode{name_key(name),
                     copy_symbol_name(table, name),
                     nullptr,
                     nullptr,
                     1,
                     is_declaring(kind) ? line : 0,
                     0,
                     nullptr,
                     nullptr,
                     kind,
                     1};
  if (!table.no_line_numbers) {
    table.symbol_space += 2 * kCellSpace;
    append_line(table, *node, line);
  }
  return node;
}

void record_repeat(SymbolTable& table, SymbolNode& node, SymbolKind kind, std::int64_t line,
                   std::int64_t& counter) {
  ++node.occurrences;
  if (counts_repeats(kind)) ++counter;
  if (!table.no_line_numbers) {
    table.symbol_space += kCellSpace;
    append_line(table, node, line);
  }
  // Only a declaration changes a kind; a second declaration of the same kind keeps the first
  // declaration line, while a label later declared as a procedure (or back) takes the later one.
  if (is_declaring(kind) && kind != node.kind) {
    node.kind = kind;
    node.declared_line = line;
  }
}

int height(const SymbolNode* node) { return node == nullptr ? 0 : node->height; }

void update_height(SymbolNode* node) {
  node->height = static_cast<std::int8_t>(1 + std::max(height(node->left), height(node->right)));
}

SymbolNode* rotate_right(SymbolNode* node) {
  SymbolNode* top = node->left;
  node->left = top->right;
  top->right = node;
  update_height(node);
  update_height(top);
  return top;
}

SymbolNode* rotate_left(SymbolNode* node) {
  SymbolNode* top = node->right;
  node->right = top->left;
  top->left = node;
  update_height(node);
  update_height(top);
  return top;
}

SymbolNode* rebalance(SymbolNode* node) {
  update_height(node);
  int balance = height(node->left) - height(node->right);
  if (balance > 1) {
    if (height(node->left->left) < height(node->left->right)) node->left = rotate_left(node->left);
    return rotate_right(node);
  }
  if (balance < -1) {
    if (height(node->right->right) < height(node->right->left)) {
      node->right = rotate_right(node->right);
    }
    return rotate_left(node);
  }
  return node;
}

// A name being searched for, with its key worked out once for the whole descent.
struct SoughtName {
  const char* text;
  std::uint64_t key;
};

// Unsigned byte order, and a name that ends where another goes on sorts first, as strcmp has
// it; the keys settle most comparisons without reading the node's copy of the name.
int compare_names(const SoughtName& name, const SymbolNode& node) {
  if (name.key != node.key) return name.key < node.key ? -1 : 1;
  // Equal keys whose last byte is zero belong to two names that both ended within them.
  if ((name.key & 0xFF) == 0) return 0;
  return std::strcmp(name.text + kKeyBytes, node.name + kKeyBytes);
}

SymbolNode* insert_new(SymbolTable& table, SymbolNode* root, const SoughtName& name,
                       SymbolKind kind, std::int64_t line, std::int64_t& counter) {
  if (root == nullptr) return new_symbol(table, name.text, kind, line, counter);
  if (compare_names(name, *root) < 0) {
    root->left = insert_new(table, root->left, name, kind, line, counter);
  } else {
    root->right = insert_new(table, root->right, name, kind, line, counter);
  }
  return rebalance(root);
}

}  // namespace

std::uint64_t name_key(const char* name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kKeyBytes && name[i] != '\0'; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (kKeyBytes - 1 - i));
  }
  return key;
}

SymbolNode* record_symbol(SymbolTable& table, SymbolNode* root, const char* name, SymbolKind kind,
                          std::int64_t line, std::int64_t& counter) {
  const SoughtName sought{name, name_key(name)};
  // Repeats are by far the most common recording: find them without touching the tree's shape.
  for (SymbolNode* node = root; node != nullptr;) {
    int order = compare_names(sought, *node);
    if (order == 0) {
      record_repeat(table, *node, kind, line, counter);
      return root;
    }
    node = order < 0 ? node->left : node->right;
  }
  // The recursion only ever runs as deep as the balanced tree is high.
  return insert_new(table, root, sought, kind, line, counter);
}

void record_in_table(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                     std::int64_t& counter) {
  table.root = record_symbol(table, table.root, name, kind, line, counter);
}
