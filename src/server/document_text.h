// Changing a document's text as the client's edits say, keeping its line index up to date
// without a scan of the whole text.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

#include "server/session.h"

// Replaces the bytes from `begin` to before `end` with `text` and mends the line index: only the
// line ends the edit can have made or unmade are looked for again, since a carriage return
// before the edit and a line feed behind it may join into one. When storage runs out, the
// document is left as it was.
void replace_text(Document& document, std::size_t begin, std::size_t end, std::string_view text);

// Applies one entry of a didChange's contentChanges: with a range, an edit of that range; without
// one, the whole new text. Throws InvalidParams for an entry that is neither; the document is
// then, as when storage runs out, left as it was.
void apply_content_change(Document& document, const nlohmann::json& change,
                          PositionEncoding encoding);
