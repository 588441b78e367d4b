// Columns counted in another unit than the byte: UTF-16 code units, as language-server clients
// count them, or display columns, as gcc counts them by default and Emacs's compilation mode
// reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ColumnUnit {
  byte,     // bytes from 1, carriage returns included: gcc's -fdiagnostics-column-unit=byte
  utf16,    // UTF-16 code units from 1: two for a character beyond U+FFFF
  display,  // one per character from 1, a tab to the next multiple of 8 plus one
};

// The unit an option's value names (byte, utf-16, display), or nothing.
std::optional<ColumnUnit> column_unit_named(std::string_view name);

// One physical line as far as it has been read, and how far its columns have been counted: a
// line's names are asked for in the order they stand, so each byte is counted once.
struct LineColumns {
  std::string bytes;         // from the line's first shown byte, carriage returns included
  std::size_t counted = 0;   // the bytes counted so far, up to a character's start
  std::int64_t columns = 0;  // their columns
};

// The column, from 1, of the byte `position` of `line` when the bytes before it are counted in
// `unit`. A byte that does not begin a valid UTF-8 sequence counts as one column, as the
// language server counts it. Asking for an earlier position than the last counts again from the
// line's start.
std::int64_t unit_column(LineColumns& line, std::size_t position, ColumnUnit unit);

// Empties `line` for the next line, keeping its storage.
void start_line(LineColumns& line);
