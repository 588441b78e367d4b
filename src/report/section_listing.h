// The section listing: the symbols of the table that one section asks for, in name order, each
// with its entry line and, while line numbers are kept, its rows of occurrence lines.
#pragma once

#include <string_view>
#include <vector>

#include "report/text_writer.h"
#include "symbols/symbol_table.h"

// The selector of the listing of all elements; every other selector is a kind code.
inline constexpr char kAllElements = 'A';

// The TYPE text of `kind`, a fixed string; a call that was never declared reads "VARIABLE".
std::string_view kind_label(SymbolKind kind);

// Writes the entries of `nodes`, a table's ordered list, that `selector` picks, in ascending byte
// order of their names: 'A' picks every symbol, 'L' labels and names only jumped to, any other
// code the symbols of that kind. Unless `no_line_numbers` is set, each entry is followed by its
// rows of line numbers. Leaves the nodes as they were, so they can be listed again.
void print_section(TextWriter& out, const std::vector<const SymbolNode*>& nodes, char selector,
                   bool no_line_numbers);
