// The answers as JSON.
#include "server/answer_json.h"

#include <nlohmann/json.hpp>

#include "server/answers.h"
#include "server/params.h"

using nlohmann::json;

namespace {

// Numbers fixed by the Language Server Protocol for the kind of a highlight; the client interprets
// them, so they can't be renumbered here.
constexpr int kReadHighlight = 2;
constexpr int kWriteHighlight = 3;  // where the name is declared

}  // namespace

json range_json(const Range& range) {
  return {{"start", position_json(range.start)}, {"end", position_json(range.end)}};
}

json location_json(const Location& location) {
  return location_json(location.uri, range_json(location.range));
}

// An absent location becomes JSON null rather than an empty object, which the client would take
// for a malformed location.
json location_json(const std::optional<Location>& location) {
  if (!location) return nullptr;
  return location_json(*location);
}

// Consumes its argument: the uri strings are moved into the answer, so the caller's locations must
// not be read afterwards. No value gives null, while an empty list gives [].
json locations_json(std::optional<std::vector<Location>>&& locations) {
  if (!locations) return nullptr;
  json answer = json::array();
  for (Location& location : *locations) {
    answer.push_back({{"uri", std::move(location.uri)}, {"range", range_json(location.range)}});
  }
  return answer;
}

json highlights_json(const std::optional<std::vector<Highlight>>& highlights) {
  if (!highlights) return nullptr;
  json answer = json::array();
  for (const Highlight& highlight : *highlights) {
    // A highlight with `declares` set goes out as kind 3, one without it as kind 2.
    answer.push_back({{"range", range_json(highlight.range)},
                      {"kind", highlight.declares ? kWriteHighlight : kReadHighlight}});
  }
  return answer;
}

json hover_json(const std::optional<HoverText>& hover) {
  if (!hover) return nullptr;
  return {{"contents", {{"kind", "markdown"}, {"value", hover->markdown}}},
          {"range", range_json(hover->range)}};
}

json rename_place_json(const RenamePlace& place) {
  return {{"range", range_json(place.range)}, {"placeholder", place.placeholder}};
}

// Builds one of the protocol's two forms of an edit. With `document_changes` the answer is a list
// that keeps the order of `edit` and carries versions; without it, an object keyed by uri, which
// has no place for a version.
json workspace_edit_json(const WorkspaceEdit& edit, bool document_changes) {
  json changes = json::object();
  json versioned = json::array();
  for (const DocumentEdits& document : edit) {
    json edits = json::array();
    for (const TextEdit& text_edit : document.edits) {
      edits.push_back({{"range", range_json(text_edit.range)}, {"newText", text_edit.new_text}});
    }
    if (!document_changes) {
      // The uri is the key here, so each document may occur only once in `edit`: a second entry
      // with the same uri would replace the edits of the first.
      changes[document.uri] = std::move(edits);
      continue;
    }
    // A document without a version still sends the field, as null, which the protocol reads as the
    // content on disk being the one to edit.
    json version = document.version ? json(*document.version) : json(nullptr);
    versioned.push_back({{"textDocument", {{"uri", document.uri}, {"version", version}}},
                         {"edits", std::move(edits)}});
  }
  if (document_changes) return {{"documentChanges", std::move(versioned)}};
  return {{"changes", std::move(changes)}};
}

json completion_items_json(const std::vector<CompletionItem>& items) {
  json answer = json::array();
  for (const CompletionItem& item : items) {
    // The label doubles as the inserted text: accepting an item replaces `range` with exactly what
    // the list showed.
    answer.push_back({{"label", item.label},
                      {"kind", item.kind},
                      {"textEdit", {{"range", range_json(item.range)}, {"newText", item.label}}}});
  }
  return answer;
}

json document_symbols_json(const std::vector<DocumentSymbol>& symbols) {
  json answer = json::array();
  for (const DocumentSymbol& symbol : symbols) {
    // No children are written, so the client gets a flat list. The protocol requires `selection`
    // to lie within `range`; that must hold on entry, as nothing here checks it.
    answer.push_back({{"name", symbol.name},
                      {"kind", symbol.kind},
                      {"range", range_json(symbol.range)},
                      {"selectionRange", range_json(symbol.selection)}});
  }
  return answer;
}

json workspace_symbols_json(const std::vector<WorkspaceSymbol>& symbols) {
  json answer = json::array();
  for (const WorkspaceSymbol& symbol : symbols) {
    answer.push_back({{"name", symbol.name},
                      {"kind", symbol.kind},
                      {"location", location_json(symbol.location)}});
  }
  return answer;
}

json document_links_json(const std::vector<DocumentLink>& links) {
  json answer = json::array();
  for (const DocumentLink& link : links) {
    answer.push_back({{"range", range_json(link.range)}, {"target", link.target}});
  }
  return answer;
}

json folding_ranges_json(const std::vector<FoldingRange>& ranges) {
  json answer = json::array();
  for (const FoldingRange& range : ranges) {
    // No character positions are sent, so the client folds whole lines. Every range is marked as a
    // comment.
    answer.push_back(
        {{"startLine", range.start_line}, {"endLine", range.end_line}, {"kind", "comment"}});
  }
  return answer;
}

// The numbers go out as they stand, so `data` must already be in the protocol's relative encoding,
// five integers to a token.
json semantic_tokens_json(const std::vector<std::int64_t>& data) { return {{"data", data}}; }

json code_lenses_json(const std::vector<CodeLens>& lenses) {
  json answer = json::array();
  for (const CodeLens& lens : lenses) {
    // An empty command makes a lens that shows its title and does nothing when clicked.
    answer.push_back(
        {{"range", range_json(lens.range)}, {"command", {{"title", lens.title}, {"command", ""}}}});
  }
  return answer;
}

namespace {

// Symbol kinds as the Language Server Protocol numbers them.
constexpr int kFileSymbol = 1;
constexpr int kModuleSymbol = 2;  // a file's top level
constexpr int kFunctionSymbol = 12;

// Ties a hierarchy kind to its two outward forms: `name` travels in an item's data and is matched
// again by hierarchy_key_of, while `symbol` only tells the client what to display.
struct KindName {
  HierarchyKind kind;
  const char* name;
  int symbol;
} constexpr kHierarchyKinds[] = {
    {HierarchyKind::procedure, "procedure", kFunctionSymbol},
    {HierarchyKind::top_level, "top level", kModuleSymbol},
    {HierarchyKind::file, "file", kFileSymbol},
};

const KindName& kind_name(HierarchyKind kind) {
  for (const KindName& entry : kHierarchyKinds) {
    if (entry.kind == kind) return entry;
  }
  // A kind without a row falls back to the first one, so the procedure row has to stay in front.
  // Such an item would also come back from the client as a procedure.
  return kHierarchyKinds[0];
}

}  // namespace

// The client returns an item unchanged when it asks for its calls, so `data` holds the whole key
// and nothing has to be remembered between the requests. Its three field names must match those
// hierarchy_key_of looks up.
json hierarchy_item_json(const HierarchyItem& item) {
  const KindName& kind = kind_name(item.key.kind);
  return {{"name", item.name},
          {"kind", kind.symbol},
          {"uri", item.location.uri},
          {"range", range_json(item.location.range)},
          {"selectionRange", range_json(item.selection)},
          {"data", {{"kind", kind.name}, {"path", item.key.path}, {"name", item.key.name}}}};
}

json hierarchy_items_json(const std::optional<HierarchyItem>& item) {
  if (!item) return nullptr;
  // json::array is spelled out because braces around a single json value may be taken as a copy of
  // it instead of a list of one.
  return json::array({hierarchy_item_json(*item)});
}

json hierarchy_calls_json(const std::vector<HierarchyCall>& calls, bool outgoing) {
  json answer = json::array();
  for (const HierarchyCall& call : calls) {
    json ranges = json::array();
    for (const Range& range : call.from_ranges) ranges.push_back(range_json(range));
    // Only the key of the other end depends on the direction: "to" names what is called, "from"
    // the caller. The ranges are sent under the same name both ways.
    answer.push_back(
        {{outgoing ? "to" : "from", hierarchy_item_json(call.item)}, {"fromRanges", ranges}});
  }
  return answer;
}

// The inverse of the `data` part of hierarchy_item_json. The item comes from the client, so its
// shape is checked step by step, and whatever does not fit gives no key instead of an exception.
std::optional<HierarchyKey> hierarchy_key_of(const json& item) {
  if (!item.is_object()) return std::nullopt;
  auto data = item.find("data");
  if (data == item.end() || !data->is_object()) return std::nullopt;
  auto kind = data->find("kind");
  auto path = data->find("path");
  auto name = data->find("name");
  // get<std::string> throws on a value of another type, so path and name are tested before the
  // loop reads them.
  if (kind == data->end() || path == data->end() || name == data->end() || !path->is_string() ||
      !name->is_string()) {
    return std::nullopt;
  }
  for (const KindName& entry : kHierarchyKinds) {
    if (is_text(*kind, entry.name))
      return HierarchyKey{entry.kind, path->get<std::string>(), name->get<std::string>()};
  }
  // Reached when the kind matches no row; unlike kind_name, reading does not fall back to a
  // procedure.
  return std::nullopt;
}
