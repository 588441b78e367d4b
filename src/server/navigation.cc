// Go to definition, find references and document highlights: all from the recordings of the
// name under the cursor, so they list what the report lists for it.
#include <nlohmann/json.hpp>

#include "server/answers.h"
#include "server/cursor_name.h"
#include "server/file_uri.h"
#include "server/params.h"
#include "server/requests.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

constexpr int kReadHighlight = 2;
constexpr int kWriteHighlight = 3;  // where the name is declared

// The project file an EXECUTE or TRANSFER names, at its start; null when there is none.
json target_location(const Document& document, const DocumentModel& model, const std::string& uri,
                     std::uint32_t event) {
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return nullptr;
  std::string as_written(text_of(document, model.spans[event]));
  std::erase(as_written, '\r');  // dropped as the line reader drops it
  std::optional<std::string> path = locate_target(*folder, as_written);
  if (!path) return nullptr;
  json start = position_json({0, 0});
  return location_json(uri_of_path(*path), {{"start", start}, {"end", start}});
}

}  // namespace

json answer_definition(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  std::size_t offset = offset_param(session, document, params);
  const DocumentModel& model = model_of(session, document, uri);
  std::optional<NameAtCursor> at = name_at(model, offset);
  if (!at) return nullptr;
  if (recorded_kind(model.checked.log.events[at->event].keyword) == SymbolKind::execute) {
    return target_location(document, model, uri, at->event);
  }
  std::optional<std::uint32_t> declaration = declaration_of(model, at->name);
  if (!declaration) return nullptr;
  return location_json(uri, range_json(session, document, model.spans[*declaration]));
}

json answer_references(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  std::size_t offset = offset_param(session, document, params);
  bool with_declaration = false;
  if (const json* context = optional_member(params, "context")) {
    if (const json* include = optional_member(*context, "includeDeclaration")) {
      with_declaration = as_bool(*include, "params.context.includeDeclaration");
    }
  }
  const DocumentModel& model = model_of(session, document, uri);
  std::optional<NameAtCursor> at = name_at(model, offset);
  if (!at) return nullptr;
  json locations = json::array();
  std::size_t count = 0;
  for (const Span& place : spans_of(model, at->name, with_declaration)) {
    if (++count % 4096 == 0) check_cancelled(session);
    locations.push_back(location_json(uri, range_json(session, document, place)));
  }
  return locations;
}

json answer_highlight(Session& session, const json& params) {
  std::string uri;
  Document& document = named_document(session, params, uri);
  std::size_t offset = offset_param(session, document, params);
  const DocumentModel& model = model_of(session, document, uri);
  std::optional<NameAtCursor> at = name_at(model, offset);
  if (!at) return nullptr;
  std::vector<Span> every = spans_of(model, at->name, true);
  std::vector<Span> uses = spans_of(model, at->name, false);  // the same less declarations
  json highlights = json::array();
  std::size_t next_use = 0;
  for (const Span& place : every) {
    bool is_use = next_use < uses.size() && uses[next_use].begin == place.begin &&
                  uses[next_use].end == place.end;
    if (is_use) ++next_use;
    highlights.push_back({{"range", range_json(session, document, place)},
                          {"kind", is_use ? kReadHighlight : kWriteHighlight}});
  }
  return highlights;
}
