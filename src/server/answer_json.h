// The edge of the answers: each record of answer_records.h as the protocol's JSON, one function
// to a kind, and nothing (a null result) where the logic found no answer.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

#include "server/answer_records.h"

nlohmann::json range_json(const Range& range);
nlohmann::json location_json(const Location& location);
nlohmann::json location_json(const std::optional<Location>& location);
// Takes the locations' URIs: a long list of references holds one per place.
nlohmann::json locations_json(std::optional<std::vector<Location>>&& locations);
nlohmann::json highlights_json(const std::optional<std::vector<Highlight>>& highlights);
nlohmann::json hover_json(const std::optional<HoverText>& hover);
nlohmann::json rename_place_json(const RenamePlace& place);
// As `changes`, or as `documentChanges` that name each document's version (null for a file on
// disk) when the client takes them.
nlohmann::json workspace_edit_json(const WorkspaceEdit& edit, bool document_changes = false);
nlohmann::json completion_items_json(const std::vector<CompletionItem>& items);
nlohmann::json document_symbols_json(const std::vector<DocumentSymbol>& symbols);
nlohmann::json workspace_symbols_json(const std::vector<WorkspaceSymbol>& symbols);
nlohmann::json document_links_json(const std::vector<DocumentLink>& links);
nlohmann::json folding_ranges_json(const std::vector<FoldingRange>& ranges);
// The tokens as semantic_tokens encodes them.
nlohmann::json code_lenses_json(const std::vector<CodeLens>& lenses);
// A CallHierarchyItem, its data the key that names it again; and the incoming (with `from`) or
// outgoing (with `to`) calls of one.
nlohmann::json hierarchy_item_json(const HierarchyItem& item);
nlohmann::json hierarchy_items_json(const std::optional<HierarchyItem>& item);
nlohmann::json hierarchy_calls_json(const std::vector<HierarchyCall>& calls, bool outgoing);
// The key in a CallHierarchyItem's data; nothing when it holds none this server gave.
std::optional<HierarchyKey> hierarchy_key_of(const nlohmann::json& item);
nlohmann::json semantic_tokens_json(const std::vector<std::int64_t>& data);
