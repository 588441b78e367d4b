// One node per distinct name: its kind, its number of occurrences and its occurrence list, in
// one cache line.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
// header directly. A node's pieces form a ring: the last one's `next` is the first.
struct LineCell {
  LineCell* next;
  std::uint32_t used;  // bytes of encoded lines behind the header; for the last piece, see
                       // SymbolNode::last_used
};

// How many of a name's first bytes its key holds.
constexpr std::size_t kKeyBytes = 8;

// Encoded lines a node holds itself before they move to its pieces: a name met once or twice
// (two lines of up to six bytes, lines below 2^42) never needs a piece.
constexpr std::size_t kPendingBytes = 12;

// The longest name a node holds (the line reader's lines are far shorter).
constexpr std::size_t kLongestName = (std::size_t{1} << 20) - 1;

// One cache line: everything a recording reads and writes is one fetch. The count (up to 2^43,
// more than any file can name) and the name's length share a word, and the last piece's size
// and fill a half word (bit-fields of types of one width each, which lay out alike with every
// compiler the program is built with), to leave room for pending lines: in a large table a piece
// is mostly a fetch from memory, which the pending lines put off for several lines, and which
// the node's own record of the last piece's fill turns into stores alone.
struct alignas(64) SymbolNode {
  std::uint64_t key;    // name_key(name), which orders most names without reading them
  const char* name;     // the node's own zero-terminated copy, in the table's name storage
  LineCell* last_cell;  // the last piece of the earlier lines; null while there is none
  std::int64_t occurrences : 44;
  std::uint64_t name_length : 20;
  std::int64_t last_line;                 // the latest recorded line, which the next one grows from
  std::int64_t declared_line;             // the declaration line, or 0 for a name never declared
  std::uint16_t last_used : 11;           // bytes in use in the last piece
  std::uint16_t last_capacity_class : 5;  // the last piece holds kFirstPieceBytes << this many
  std::uint8_t pending_used;              // bytes of `pending` in use
  SymbolKind kind;
  unsigned char pending[kPendingBytes];  // the latest lines, encoded as in a LineCell, after all
                                         // lines of the pieces
};
static_assert(sizeof(SymbolNode) == 64);

// The bytes a piece holds: twice those of the one before, from the first size to the largest.
constexpr std::uint32_t kFirstPieceBytes = 32;
constexpr std::uint32_t kLargestPieceBytes = 1024;

// The first kKeyBytes bytes of `name` as one number, the first byte most significant and the
// bytes after a shorter name's end zero, so that keys order as those bytes do. The bytes are read
// one at a time: a name is mostly just written byte by byte into the analysis's buffer, and a
// wider load over several such stores waits until they reach the cache.
inline std::uint64_t name_key(std::string_view name) {
  const std::size_t size = std::min(name.size(), kKeyBytes);
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < size; ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (kKeyBytes - 1 - i));
  }
  return key;
}

// The node's name.
inline std::string_view symbol_name(const SymbolNode& node) {
  return {node.name, node.name_length};
}

// Whether node `a`'s name, whose name_key is `a_key`, sorts before that of `b`: unsigned byte
// order, and a name that ends where another goes on first. The keys, kept beside the nodes where
// they are compared, settle most comparisons without reading a name.
inline bool name_less(std::uint64_t a_key, const SymbolNode& a, std::uint64_t b_key,
                      const SymbolNode& b) {
  if (a_key != b_key) return a_key < b_key;
  if (a.name_length <= kKeyBytes || b.name_length <= kKeyBytes) {
    return a.name_length < b.name_length;
  }
  std::size_t common = std::min(a.name_length, b.name_length) - kKeyBytes;
  int order = std::memcmp(a.name + kKeyBytes, b.name + kKeyBytes, common);
  return order != 0 ? order < 0 : a.name_length < b.name_length;
}

// The first piece of the node's occurrence list, or null.
inline const LineCell* first_piece(const SymbolNode& node) {
  return node.last_cell != nullptr ? node.last_cell->next : nullptr;
}

// The piece after `cell` of the node's list, or null after the last.
inline const LineCell* next_piece(const SymbolNode& node, const LineCell* cell) {
  return cell == node.last_cell ? nullptr : cell->next;
}

// The encoded lines of the node's piece `cell`, from `begin` to `end`.
struct PieceLines {
  const unsigned char* begin;
  const unsigned char* end;
};
inline PieceLines piece_lines(const SymbolNode& node, const LineCell* cell) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(cell + 1);
  return {bytes, bytes + (cell == node.last_cell ? node.last_used : cell->used)};
}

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
  for (const LineCell* cell = first_piece(node); cell != nullptr; cell = next_piece(node, cell)) {
    PieceLines lines = piece_lines(node, cell);
    for_each_encoded_line(lines.begin, lines.end, line, visit);
  }
  for_each_encoded_line(node.pending, node.pending + node.pending_used, line, visit);
}
