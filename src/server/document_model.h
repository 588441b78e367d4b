// What the analysis makes of one document: the symbol table, the statement log and the place in
// the document of every name they hold. The document is read exactly as the program reads a
// project file (carriage returns dropped, a Ctrl-Z ending the data, lines in pieces of at most
// 254 bytes), so every answer is about what the program sees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "analysis/occurrence_log.h"
#include "checks/findings.h"
#include "server/positions.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_tree.h"

// A run of document bytes, from `begin` to before `end`.
struct Place {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// One line as the line reader delivered it: where its bytes begin in the document and how many
// bytes of leading white space the analysis took off.
struct Piece {
  std::uint32_t start;
  std::uint8_t shift;
};

// One distinct name of the occurrence log.
struct NameEntry {
  const SymbolNode* node;  // its node in the symbol table: kind, occurrences, declaration
  std::uint32_t first;     // its occurrences begin at DocumentModel::by_name[first]
  std::uint32_t count;
};

struct DocumentModel {
  SymbolTable symbols;
  RunCounters counters;
  OccurrenceLog log;                    // every recording, in the order the analysis made them
  std::vector<Place> places;            // where each recording's name stands in the document
  std::vector<NameEntry> names;         // by the log's name index
  std::vector<std::uint32_t> by_name;   // recordings grouped by name, each group in order
  std::vector<std::uint32_t> by_place;  // recordings in the order of their places
  // The statement log, with the lines counted as the editor counts them (from 1), and where
  // each event's name stands (for an event with no name, where its keyword stands).
  CheckedFile checked;
  std::vector<Place> event_places;
  std::vector<Place> keyword_places;        // where each event's keyword stands
  std::vector<Piece> pieces;                // by the analysis's line number, less 1
  std::vector<std::int64_t> comment_lines;  // the editor lines (from 0) that are remarks
};

// Tells the analysis of a large document to stop: a newer change has come, or the request
// that asked for it was cancelled.
using StopAnalysis = std::function<bool()>;

// Analyses `text`, whose lines are `lines`; null when `stop` said so. Documents of 4 GiB and more
// are not analysed (null), as places count in 32 bits. Throws std::bad_alloc.
std::shared_ptr<const DocumentModel> analyse_document(std::string_view text, const LineIndex& lines,
                                                      const StopAnalysis& stop);

// The recording whose name stands at byte `offset`, or -1. A name ending right at the offset
// counts, so that a cursor just behind a word finds it; of names that overlap ($A$B and $B), the
// innermost wins.
std::int64_t occurrence_at(const DocumentModel& model, std::size_t offset);

// The recordings of name `name` (an index into the log's names), in document order.
inline std::vector<std::uint32_t> occurrences_of(const DocumentModel& model, std::uint32_t name) {
  const NameEntry& entry = model.names[name];
  return {model.by_name.begin() + entry.first, model.by_name.begin() + entry.first + entry.count};
}

// The editor line (from 0) that line `number` of the analysis began on.
std::int64_t editor_line_of_piece(const DocumentModel& model, const LineIndex& lines,
                                  std::int64_t number);
