// What the language server asks of the analysis beyond the symbol table: where on its line each
// recorded name stands, so that an answer can point into the document rather than at a line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "symbols/name_index.h"
#include "symbols/symbol_tree.h"

// One recording, as the symbol table received it.
struct Occurrence {
  std::int64_t line;    // the line number the analysis was given for the line
  std::uint32_t name;   // an index into OccurrenceLog::names
  std::uint8_t column;  // where the name begins in the normalised line
  SymbolKind kind;      // the kind it was recorded with, before any promotion
};

// Looks a name up by its zero-terminated bytes, without a string made of them first, with the
// symbol table's own quick hash.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(const char* name) const { return name_hash(name, name_key(name)); }
  std::size_t operator()(const std::string& name) const { return (*this)(name.c_str()); }
};

// Every recording in the order the analysis made them. Each distinct name is kept once, so a
// line of many "$" words costs a few bytes per word, not a copy of each word.
struct OccurrenceLog {
  std::vector<Occurrence> occurrences;
  std::vector<const std::string*> names;  // by index; the strings are the keys of `ids`
  std::unordered_map<std::string, std::uint32_t, NameHash, std::equal_to<>> ids;
};

// Appends one recording of `name`, which begins at `column` of the normalised line.
void log_occurrence(OccurrenceLog& log, const char* name, SymbolKind kind, int column,
                    std::int64_t line);

// The name that `occurrence` of `log` recorded.
inline std::string_view occurrence_name(const OccurrenceLog& log, const Occurrence& occurrence) {
  return *log.names[occurrence.name];
}
