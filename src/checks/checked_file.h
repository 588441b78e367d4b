// One project file as a check, tags or references run reads it: the statement log of its
// analysis, with the places of its names as an editor counts them, and the suppressions that its
// remark lines hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/statement_log.h"
#include "checks/column_units.h"

// A place in a file as an editor counts it: lines by line feeds and columns in the file's column
// unit (bytes unless asked otherwise), both from 1, as gcc counts them.
struct Place {
  std::string_view file;    // the file as it was opened
  std::int64_t line = 0;    // 0 when there is no place
  std::int64_t column = 0;  // 0 when there is no place
  bool operator==(const Place&) const = default;
};

// One code that a remark line names in a suppression: ' tessavor disable=CODE,... silences it on
// the next statement line, ' tessavor disable-file=CODE,... in the whole file. A declarations
// file's disable entry is one too, for the whole folder.
struct Suppression {
  std::string code;       // as written, in capitals
  std::int64_t line = 0;  // where the code stands
  std::int64_t column = 0;
  std::int64_t target_line = 0;  // the next statement line; 0 while none has followed
  bool whole_file = false;
};

struct CheckedFile {
  std::string path;  // as it was opened
  StatementLog log;
  std::vector<std::int64_t> columns;  // for each event of the log, the column of its name
  // For an EXECUTE or TRANSFER event whose name was written with small letters: the event's
  // index and the name as written. In event order.
  std::vector<std::pair<std::size_t, std::string>> written_names;
  std::vector<Suppression> suppressions;  // in line order
  // The next-line suppressions that no statement line has followed yet, by their index in
  // `suppressions`: a statement line reaches them without walking over the file-wide ones.
  std::vector<std::size_t> waiting_suppressions;
  bool byte_order_mark = false;               // the file begins with the three bytes EF BB BF
  ColumnUnit column_unit = ColumnUnit::byte;  // set before the reading: how `columns` count
  // For each event whose name a byte with the high bit set ended, since the analysis takes such
  // bytes for blanks: the event's index and that byte. In event order.
  std::vector<std::pair<std::size_t, unsigned char>> cut_names;
};

// One piece of a line as the analysis was given it: a line of 254 bytes or less, or a part of a
// longer one.
struct LinePiece {
  const char* raw;         // as read, carriage returns dropped
  const char* normalised;  // the same piece as the analysis left it
  std::int64_t line;       // as an editor counts it
  std::int64_t offset;     // the bytes of the line before this piece, carriage returns included
  const std::vector<std::size_t>* dropped_returns;  // where in `raw` a carriage return stood
  // The physical line from its first shown byte (a byte-order mark left out) to the end of this
  // piece, carriage returns included; kept only when the file's columns count another unit than
  // the byte.
  LineColumns* line_columns = nullptr;
};

// The column at which the byte `index` of the piece's normalised text stands in the line as the
// file holds it, in the file's column unit. A byte-order mark is not counted, as editors do not
// show it.
std::int64_t editor_column(const CheckedFile& file, const LinePiece& piece, std::size_t index);

// Keeps, for the events that `file` gained from `first_event` on, the columns of their names,
// the EXECUTE and TRANSFER names as the piece wrote them and the names cut short by a byte that
// only the analysis takes for a blank.
void note_piece_events(CheckedFile& file, std::size_t first_event, const LinePiece& piece);

// The EXECUTE or TRANSFER target of event `event` as the file wrote it, which a lookup tries
// after the upper-cased name.
std::string target_as_written(const CheckedFile& file, std::size_t event);
