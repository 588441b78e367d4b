// Recording into the symbol table: find or create the name's node through the index, count the
// occurrence, append its line and promote the kind; then, once, the ordering of the nodes.
#include "symbols/symbol_table.h"

#include <algorithm>
#include <cstring>
#include <memory>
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

void* new_symbol_node(SymbolTable& table) {
  table.symbol_space += kNodeSpace;
  return request_storage(table.storage, sizeof(SymbolNode), alignof(SymbolNode));
}

// Pieces grow with the list, so a frequent name takes few of them; the first takes a full
// set of pending lines.
constexpr std::uint32_t kFirstCellBytes = 32;
constexpr std::uint32_t kLargestCellBytes = 1024;
// The most bytes one line takes: 64 bits, seven to a byte.
constexpr std::uint32_t kLongestEncodedLine = 10;
static_assert(kFirstCellBytes >= kPendingBytes);

LineCell* new_line_cell(SymbolTable& table, std::uint32_t capacity) {
  void* storage =
      request_storage(table.line_storage, sizeof(LineCell) + capacity, alignof(LineCell));
  return new (storage) LineCell{nullptr, 0, capacity};
}

// Moves the node's pending lines to the end of its pieces, into a new piece when the last one
// cannot hold them all.
void flush_pending(SymbolTable& table, SymbolNode& node) {
  LineCell* cell = node.last_cell;
  if (cell == nullptr || cell->capacity - cell->used < node.pending_used) {
    std::uint32_t capacity =
        cell == nullptr ? kFirstCellBytes : std::min(cell->capacity * 2, kLargestCellBytes);
    LineCell* added = new_line_cell(table, capacity);
    (cell == nullptr ? node.first_cell : cell->next) = added;
    node.last_cell = cell = added;
  }
  std::memcpy(reinterpret_cast<unsigned char*>(cell + 1) + cell->used, node.pending,
              node.pending_used);
  cell->used += node.pending_used;
  node.pending_used = 0;
}

// Appends `line` to the node's pending lines, first moving them to the pieces when the line
// might not fit.
void append_line(SymbolTable& table, SymbolNode& node, std::int64_t line) {
  if (node.pending_used > kPendingBytes - kLongestEncodedLine) flush_pending(table, node);
  unsigned char* byte = node.pending + node.pending_used;
  unsigned char* start = byte;
  std::uint64_t growth =
      static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(node.last_line);
  for (; growth >= 0x80; growth >>= 7) *byte++ = static_cast<unsigned char>(growth | 0x80);
  *byte++ = static_cast<unsigned char>(growth);
  node.pending_used = static_cast<std::uint8_t>(node.pending_used + (byte - start));
  node.last_line = line;
}

const char* copy_name(SymbolStorage& storage, const char* name, std::size_t size) {
  auto* copy = static_cast<char*>(request_storage(storage, size, 1));
  std::memcpy(copy, name, size);
  return copy;
}

const char* copy_symbol_name(SymbolTable& table, const char* name) {
  std::size_t size = std::strlen(name) + 1;
  table.symbol_space += static_cast<std::int64_t>(size);
  return copy_name(table.name_storage, name, size);
}

// The accounting still counts a head cell and one cell per occurrence.
SymbolNode* new_symbol(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                       std::int64_t& counter) {
  ++counter;
  ++table.symbol_count;
  SymbolNode* node = new (new_symbol_node(table)) SymbolNode{};
  node->key = name_key(name);
  node->occurrences = 1;
  node->kind = kind;
  node->name = copy_symbol_name(table, name);
  node->declared_line = is_declaring(kind) ? line : 0;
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

}  // namespace

std::uint64_t name_key(const char* name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kKeyBytes && name[i] != '\0'; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (kKeyBytes - 1 - i));
  }
  return key;
}

void record_in_table(SymbolTable& table, const char* name, SymbolKind kind, std::int64_t line,
                     std::int64_t& counter) {
  const std::uint64_t key = name_key(name);
  NameSlot& slot = find_name_slot(table.index, name, key);
  if (slot.node != nullptr) {
    record_repeat(table, *slot.node, kind, line, counter);
    return;
  }
  slot = NameSlot{key, new_symbol(table, name, kind, line, counter)};
  note_new_name(table.index);
}

void order_symbols(SymbolTable& table) {
  // An ordered table has no index left; nor has one that holds no name.
  if (table.index.slots.empty()) return;
  // The index holds every node with its key, so most comparisons read no node. It is sorted in
  // place, since it is not searched again.
  std::vector<NameSlot>& sorted = table.index.slots;
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
                              [](const NameSlot& slot) { return slot.node == nullptr; }),
               sorted.end());
  std::sort(sorted.begin(), sorted.end(), [](const NameSlot& a, const NameSlot& b) {
    return name_less(a.key, *a.node, b.key, *b.node);
  });
  table.ordered.clear();
  SymbolStorage nodes;
  SymbolStorage names;
  table.ordered.reserve(sorted.size());
  // The old nodes and names lie in the order the names came in: both lines of a node are
  // fetched ahead, and its name once the node is there.
  constexpr std::size_t kFetchAhead = 16;
  constexpr std::size_t kFetchNameAhead = 8;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    if (i + kFetchAhead < sorted.size()) {
      __builtin_prefetch(sorted[i + kFetchAhead].node);
      __builtin_prefetch(reinterpret_cast<const char*>(sorted[i + kFetchAhead].node) + 64);
    }
    if (i + kFetchNameAhead < sorted.size())
      __builtin_prefetch(sorted[i + kFetchNameAhead].node->name);
    const SymbolNode& old = *sorted[i].node;
    auto* moved =
        new (request_storage(nodes, sizeof(SymbolNode), alignof(SymbolNode))) SymbolNode(old);
    moved->name = copy_name(names, old.name, std::strlen(old.name) + 1);
    sorted[i].node = moved;
    table.ordered.push_back(moved);
  }
  table.storage = std::move(nodes);
  table.name_storage = std::move(names);
  table.index = NameIndex{};
}
