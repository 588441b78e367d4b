// What the analysis makes of one document: the symbol table, and the statement log of every name
// it records with the place of each in the document. The document is read exactly as a check
// reads a project file (carriage returns dropped, a Ctrl-Z ending the data, lines in pieces of
// at most 254 bytes), so every answer is about what the program sees.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "checks/checked_file.h"
#include "server/positions.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

// A run of document bytes, from `begin` to before `end`.
struct Span {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
};

// One distinct name of the log.
struct NameEntry {
  std::string_view text;   // in the log's names
  const SymbolNode* node;  // its node in the symbol table: kind, occurrences, declaration
  std::uint32_t first;     // its events begin at DocumentModel::by_name[first]
  std::uint32_t count;
};

inline constexpr std::uint32_t kUnnamed = static_cast<std::uint32_t>(-1);

struct DocumentModel {
  SymbolTable symbols;
  // The log of every name the table records, with the lines by line feeds and the byte columns
  // of a check; its suppressions and written names.
  CheckedFile checked;
  std::vector<std::uint32_t> feed_lines;  // where each line by line feeds begins, from line 1
  std::vector<Span> spans;                // of each event's name; for one with no name, its keyword
  std::vector<Span> keyword_spans;        // of each event's keyword; empty where no keyword gave it
  std::vector<std::uint32_t> event_names;  // each event's index in `names`; kUnnamed for none
  std::vector<NameEntry> names;
  std::vector<std::uint32_t> by_name;       // named events grouped by name, each group in order
  std::vector<std::uint32_t> by_place;      // named events in the order of their spans
  std::vector<std::int64_t> comment_lines;  // the editor lines (from 0) that are remarks
  std::size_t editor_lines = 0;             // of the text analysed, as its LineIndex counts them
  std::size_t text_bytes = 0;               // of the text analysed
  bool ends_at_control_z = false;           // the text holds a Ctrl-Z, which ends the data
};

// A model of an earlier text of the document, kept so that the next analysis reads again only
// the lines between the bytes that stayed as they were: the first `same_prefix` and the last
// `same_suffix` bytes of the text it was made of are those of the text now.
struct StaleModel {
  std::shared_ptr<DocumentModel> model;
  std::size_t same_prefix = 0;
  std::size_t same_suffix = 0;
};

// Notes that the bytes from `begin` to before `end` of a text of `size` bytes were replaced.
inline void note_edit(StaleModel& stale, std::size_t begin, std::size_t end, std::size_t size) {
  stale.same_prefix = std::min(stale.same_prefix, begin);
  stale.same_suffix = std::min(stale.same_suffix, size - end);
}

// Tells the analysis of a large document to stop: a newer change has come, or the request
// that asked for it was cancelled.
using StopAnalysis = std::function<bool()>;

// Analyses `text`, whose lines are `lines`, as the file at `path` (which the findings name);
// null when `stop` said so, and for a document of 4 GiB or more, whose places do not fit in
// 32 bits. Throws std::bad_alloc.
std::shared_ptr<DocumentModel> analyse_document(std::string_view text, const LineIndex& lines,
                                                const std::string& path, const StopAnalysis& stop);

// The records of `text` read line by line into the empty `model` (the log, its columns, the
// suppressions, the spans, the remark lines and the line starts), places counted from its first
// byte and lines from 1, without the symbol table and the name index; false when `stop` said so.
// Without `at_file_start` the text is lines from within a document: no byte-order mark is looked
// for. Throws std::bad_alloc.
bool read_document_lines(DocumentModel& model, std::string_view text, const LineIndex& lines,
                         const StopAnalysis& stop, bool at_file_start);

// Makes the symbol table and the name index of the model's log afresh, recording its names in
// the order the analysis met them. Throws std::bad_alloc.
void index_model(DocumentModel& model);

// The document offset of a place as a check gives it: a line by line feeds and a byte column,
// both from 1.
std::size_t offset_of_place(const DocumentModel& model, std::string_view text, const Place& place);

// The offset behind `count` bytes of `text` from `at`, carriage returns passed over unseen, as
// the line reader drops them.
std::size_t advance_over(std::string_view text, std::size_t at, std::size_t count);

// The named event whose name stands at byte `offset`, or -1. A name ending right at the offset
// counts, so that a cursor just behind a word finds it; of names that overlap ($A$B and $B), the
// innermost wins.
std::int64_t event_at(const DocumentModel& model, std::size_t offset);

// The events of name `name`, in document order.
inline std::vector<std::uint32_t> events_of(const DocumentModel& model, std::uint32_t name) {
  const NameEntry& entry = model.names[name];
  return {model.by_name.begin() + entry.first, model.by_name.begin() + entry.first + entry.count};
}

// The kind a name has in the table when `keyword` records it.
SymbolKind recorded_kind(StatementKeyword keyword);

// The editor line (from 0) that line `line` by line feeds (from 1) begins on.
std::int64_t editor_line_of_feed_line(const DocumentModel& model, const LineIndex& lines,
                                      std::int64_t line);
