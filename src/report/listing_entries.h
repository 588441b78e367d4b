// The bytes of one entry of a listing, formatted straight into a writer's buffer with their
// CR LF: the entry line, the declaration marker and the rows of line numbers. The rows of a long
// entry can be formatted piece by piece of its occurrence list, each piece going on from where
// the one before it left the rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "report/text_writer.h"
#include "symbols/symbol_table.h"

// Whether the listing of `selector` lists `node`.
bool is_selected(const SymbolNode& node, char selector);

// Writes the entries of nodes[begin, end) that `selector` picks, each followed by its rows
// unless `no_line_numbers` is set.
void put_entries(TextWriter& out, const std::vector<const SymbolNode*>& nodes, std::size_t begin,
                 std::size_t end, char selector, bool no_line_numbers);

// Writes the entry line of `node`.
void put_entry_line(TextWriter& out, const SymbolNode& node);

// Where the rows of an entry stand after some of its lines: all that the next line's field
// depends on.
struct RowPlace {
  std::int64_t written = 0;   // lines written so far
  std::int64_t previous = 0;  // the last of them, 0 before the first; an equal line is a repeat
  // What the last field, or the marker before the first, ends in: a number, and whether that
  // number is wider than its five columns. A blank sets off two neighbouring numbers when
  // either of them is wide.
  bool after_number = false;
  bool after_wide = false;
};

// Writes the declaration marker and every row of `node`, the last one with its line end.
void put_line_rows(TextWriter& out, const SymbolNode& node);

// Writes the declaration marker of `node` and the fields of the lines in the pieces from its
// first one up to `to`; null `to` writes every line, as put_line_rows does. Leaves in `place`
// where the rows stand after them.
void put_first_rows(TextWriter& out, const SymbolNode& node, const LineCell* to, RowPlace& place);

// Writes the fields of the lines in the pieces of `node` from `from` up to `to`, going on from
// `place`, which then stands after them. Null `to` writes the rest of the lines, those still
// pending in the node too, and ends the last row.
void put_later_rows(TextWriter& out, const SymbolNode& node, const LineCell* from,
                    const LineCell* to, RowPlace& place);

// Moves `place` over the lines of the piece `cell` of `node`, as writing them would.
void pass_piece(const SymbolNode& node, const LineCell* cell, RowPlace& place);

// The bytes that put_entries writes for `node`: its entry line, and unless `no_line_numbers` is
// set its rows, counted without formatting them.
std::size_t entry_bytes(const SymbolNode& node, bool no_line_numbers);
// The bytes of the entry line of `node` alone.
std::size_t entry_line_bytes(const SymbolNode& node);
// The bytes that put_first_rows writes for the pieces up to `to`, leaving `place` as it does.
std::size_t first_rows_bytes(const SymbolNode& node, const LineCell* to, RowPlace& place);
// The bytes that put_later_rows writes for the pieces from `from` up to `to`, leaving `place` as
// it does.
std::size_t later_rows_bytes(const SymbolNode& node, const LineCell* from, const LineCell* to,
                             RowPlace& place);

// As put_entries with the selector of all elements, storing where each entry begins:
// starts[i - begin] is the writer's fill before the entry of nodes[i]. The writer must hold every
// byte of them without flushing.
void put_entries_noting_starts(TextWriter& out, const std::vector<const SymbolNode*>& nodes,
                               std::size_t begin, std::size_t end, bool no_line_numbers,
                               std::size_t* starts);
