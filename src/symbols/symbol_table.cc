// Recording into the symbol table: find or create the name's node through the index, count the
// occurrence, append its line and promote the kind; then, once, the ordering of the nodes.
#include "symbols/symbol_table.h"

#include <algorithm>
#include <bit>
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

// The most bytes one line takes: 64 bits, seven to a byte.
constexpr std::size_t kLongestEncodedLine = 10;
static_assert(kFirstPieceBytes >= kPendingBytes && kPendingBytes >= kLongestEncodedLine);
static_assert(kLargestPieceBytes < (1u << 11));  // as last_used holds it
constexpr auto kLargestPieceClass =
    static_cast<std::uint32_t>(std::countr_zero(kLargestPieceBytes / kFirstPieceBytes));

unsigned char* piece_bytes(LineCell* cell) { return reinterpret_cast<unsigned char*>(cell + 1); }

std::uint32_t room_in_last_piece(const SymbolNode& node) {
  return (kFirstPieceBytes << node.last_capacity_class) -
         static_cast<std::uint32_t>(node.last_used);
}

// Adds an empty piece after the node's last one, twice its size up to the largest. The piece it
// follows keeps its count of bytes from now on.
void add_cell(SymbolTable& table, SymbolNode& node) {
  LineCell* cell = node.last_cell;
  const std::uint32_t capacity_class =
      cell == nullptr
          ? 0
          : std::min(static_cast<std::uint32_t>(node.last_capacity_class) + 1, kLargestPieceClass);
  void* storage =
      request_storage(table.line_storage, sizeof(LineCell) + (kFirstPieceBytes << capacity_class),
                      alignof(LineCell));
  auto* added = new (storage) LineCell{nullptr, 0};
  // The pieces form a ring, the new one last.
  if (cell == nullptr) {
    added->next = added;
  } else {
    cell->used = static_cast<std::uint32_t>(node.last_used);
    added->next = cell->next;
    cell->next = added;
  }
  node.last_cell = added;
  node.last_used = 0;
  node.last_capacity_class = capacity_class;
}

// Moves the node's pending lines to the end of its pieces, into a new piece when the last one
// cannot hold them all. The node knows where they go, so that moving them only stores.
void flush_pending(SymbolTable& table, SymbolNode& node) {
  if (node.last_cell == nullptr || room_in_last_piece(node) < node.pending_used) {
    add_cell(table, node);
  }
  std::memcpy(piece_bytes(node.last_cell) + node.last_used, node.pending, node.pending_used);
  node.last_used += node.pending_used;
  node.pending_used = 0;
}

void encode_growth(unsigned char* byte, std::uint64_t growth) {
  for (; growth >= 0x80; growth >>= 7) *byte++ = static_cast<unsigned char>(growth | 0x80);
  *byte = static_cast<unsigned char>(growth);
}

// Appends `line` to the node's pending lines, first moving them to the pieces when it does not
// fit beside them. While the table is small its pieces are at hand, and a name that has pieces
// writes its lines straight into the last one, with nothing pending (the pending lines always
// follow the pieces' lines): in a large table a piece is mostly a fetch from memory, which the
// node's pending bytes put off for several lines.
void append_line(SymbolTable& table, SymbolNode& node, std::int64_t line) {
  std::uint64_t growth =
      static_cast<std::uint64_t>(line) - static_cast<std::uint64_t>(node.last_line);
  auto size = static_cast<std::uint32_t>(std::bit_width(growth | 1) + 6) / 7;
  node.last_line = line;
  if (node.last_cell == nullptr || node.pending_used != 0 || table.nodes.count > kCachedNodes) {
    if (node.pending_used + size <= kPendingBytes) {
      encode_growth(node.pending + node.pending_used, growth);
      node.pending_used = static_cast<std::uint8_t>(node.pending_used + size);
      return;
    }
    flush_pending(table, node);
  }
  if (room_in_last_piece(node) < size) add_cell(table, node);
  encode_growth(piece_bytes(node.last_cell) + node.last_used, growth);
  node.last_used += size;
}

bool names_match(const SymbolNode& node, std::string_view name, std::uint64_t key) {
  return node.key == key && node.name_length == name.size() &&
         (name.size() <= kKeyBytes || std::memcmp(node.name + kKeyBytes, name.data() + kKeyBytes,
                                                  name.size() - kKeyBytes) == 0);
}

// The accounting counts a head cell and one cell per occurrence. The name is copied before the
// node is added, so that running out of storage leaves no node without one.
SymbolNode& new_symbol(SymbolTable& table, std::string_view name, std::uint64_t key,
                       SymbolKind kind, std::int64_t line, std::int64_t& counter) {
  auto* copy = static_cast<char*>(request_storage(table.name_storage, name.size() + 1, 1));
  std::memcpy(copy, name.data(), name.size());
  copy[name.size()] = '\0';
  SymbolNode& node = add_node(table.nodes);
  node = SymbolNode{};
  node.key = key;
  node.occurrences = 1;
  node.kind = kind;
  node.name = copy;
  node.name_length = static_cast<std::uint32_t>(name.size());
  node.declared_line = is_declaring(kind) ? line : 0;
  ++counter;
  ++table.symbol_count;
  table.symbol_space += kNodeSpace + static_cast<std::int64_t>(name.size()) + 1;
  if (!table.no_line_numbers) {
    table.symbol_space += 2 * kCellSpace;
    append_line(table, node, line);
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

// A table numbers its nodes in 32 bits, in the index's places.
constexpr std::size_t kMostNodes = 0xFFFFFFFE;

}  // namespace

std::uint32_t record_in_table(SymbolTable& table, std::string_view name, SymbolKind kind,
                              std::int64_t line, std::int64_t& counter) {
  const std::uint64_t key = name_key(name);
  return record_hashed(table, name, key, seeded_name_hash(name, table.name_seed), kind, line,
                       counter);
}

std::uint32_t record_hashed(SymbolTable& table, std::string_view name, std::uint64_t key,
                            std::uint64_t hash, SymbolKind kind, std::int64_t line,
                            std::int64_t& counter) {
  ready_index(table.index);
  SymbolNode* found = nullptr;
  NameSlot& slot = find_name_slot(table.index, hash, [&](std::uint32_t number) {
    found = &node_at(table.nodes, number);
    return names_match(*found, name, key);
  });
  if (slot.node != 0) {
    record_repeat(table, *found, kind, line, counter);
    return slot.node - 1;
  }
  if (table.nodes.count >= kMostNodes || name.size() > kLongestName) throw std::bad_alloc();
  new_symbol(table, name, key, kind, line, counter);
  const auto number = static_cast<std::uint32_t>(table.nodes.count);
  slot = NameSlot{static_cast<std::uint32_t>(hash), number};
  note_new_name(table.index);  // which may move the slots
  return number - 1;
}

void fetch_place(const SymbolTable& table, std::uint64_t hash) {
  if (!table.index.slots.empty()) __builtin_prefetch(first_place(table.index, hash));
}

void fetch_node(const SymbolTable& table, std::uint64_t hash) {
  if (table.index.slots.empty()) return;
  const NameSlot& slot = *first_place(table.index, hash);
  if (slot.node != 0 && slot.tag == static_cast<std::uint32_t>(hash)) {
    __builtin_prefetch(&node_at(table.nodes, slot.node - 1), 1);
  }
}

void sort_symbols(SymbolTable& table) {
  // A sorted table has no index left; nor has one that holds no name.
  if (table.index.slots.empty()) return;
  // The index goes first, so that its room is free for what the report needs.
  table.index = NameIndex{};
  // First by key alone, which reads no name: names that share a key, which only their bytes
  // past it can tell apart, then lie side by side, and are sorted by those bytes with their
  // names fetched ahead, rather than each read at random while the whole table is sorted.
  NodePosition first = first_node(table.nodes);
  NodePosition end = end_of_nodes(table.nodes);
  std::sort(first, end, [](const SymbolNode& a, const SymbolNode& b) { return a.key < b.key; });
  constexpr std::ptrdiff_t kFetchAhead = 16;
  for (NodePosition run = first; run != end;) {
    NodePosition run_end = run + 1;
    while (run_end != end && run_end->key == run->key) ++run_end;
    if (run_end - run > 1) {
      for (NodePosition at = run_end; at != end && at - run_end < kFetchAhead; ++at) {
        __builtin_prefetch(at->name);
      }
      std::sort(run, run_end, [](const SymbolNode& a, const SymbolNode& b) {
        return name_less(a.key, a, b.key, b);
      });
    }
    run = run_end;
  }
}

void order_symbols(SymbolTable& table) {
  sort_symbols(table);
  const std::size_t count = table.nodes.count;
  if (count == 0 || table.ordered.size() == count) return;
  table.ordered.resize(count);
  for (std::size_t i = 0; i < count; ++i) table.ordered[i] = &node_at(table.nodes, i);
}
