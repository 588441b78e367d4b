// Changing a document's text as the client's edits say, keeping its line index up to date
// without a scan of the whole text.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"

// Replaces the bytes from `begin` to before `end` with `text` and mends the line index: only the
// line ends the edit can have made or unmade are looked for again, since a carriage return
// before the edit and a line feed behind it may join into one. When storage runs out, the
// document is left as it was.
void replace_text(Document& document, std::size_t begin, std::size_t end, std::string_view text);

// One entry of a didChange's contentChanges: the whole new text, or an edit of a range.
struct ContentChange {
  std::string text;
  bool whole = true;  // false when `start` and `end` give the range the text replaces
  Position start;
  Position end;
};

// Reads every entry of a didChange's contentChanges; throws InvalidParams, naming the entry, for
// one that is neither a whole text nor an edit of a range.
std::vector<ContentChange> read_content_changes(const nlohmann::json& changes);

// Applies one entry: the whole new text, or the edit of its range. When storage runs out, the
// document is left as it was.
void apply_content_change(Document& document, const ContentChange& change,
                          PositionEncoding encoding);
