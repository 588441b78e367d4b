// The references of one name: every occurrence that the report lists, as FILE:LINE:COL: KIND
// lines for an editor's quickfix list. Read from the statement log of a references run, which
// hears of every name the symbol table records, so what a remark or a guarded keyword holds is
// never among them.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/statement_log.h"
#include "checks/checked_file.h"

// One occurrence: where the name stands and what put it there.
struct Reference {
  Place place;
  StatementKeyword keyword;
};

// Every occurrence of `name` (in capitals, as the log holds it) in `files`, whose logs heard of
// every name: first the declaration that the report marks with >, from the first file that has
// one, then every other occurrence by file in the order given and by line.
std::vector<Reference> find_references(const std::vector<const CheckedFile*>& files,
                                       std::string_view name);

// The events of one file that name each name, in log order, gathered in one pass over its log.
using NameEvents = std::unordered_map<std::string_view, std::vector<std::size_t>>;
NameEvents events_by_name(const CheckedFile& file);

// As find_references, with `events[i]` the events_by_name of `files[i]`: no log is read again,
// so finding every name of many files takes one pass over them, not one for each name.
std::vector<Reference> find_indexed_references(const std::vector<const CheckedFile*>& files,
                                               const std::vector<const NameEvents*>& events,
                                               std::string_view name);

// The occurrence that event `event` of `file` is.
Reference reference_at(const CheckedFile& file, std::size_t event);

// Appends FILE:LINE:COL: KIND and a line feed, the file escaped; KIND is label, jump, procedure,
// call, execute, transfer, command, variable or parameter.
void append_reference_line(std::string& text, const Reference& reference);
