// Go to definition, find references and document highlights: all from the recordings of the
// name under the cursor, so they list what the report lists for it.
#include <nlohmann/json.hpp>

#include "server/answer_json.h"
#include "server/answers.h"
#include "server/cursor_request.h"
#include "server/file_uri.h"
#include "server/params.h"
#include "server/program_navigation.h"
#include "server/requests.h"
#include "server/targets.h"

using nlohmann::json;

namespace {

// The project file an EXECUTE or TRANSFER names, at its start; nothing when there is none.
std::optional<Location> target_location(const Document& document, const DocumentModel& model,
                                        const std::string& uri, std::uint32_t event) {
  // A target is looked up from the folder of the document, so a URI that yields no folder has no
  // answer.
  std::optional<std::string> folder = folder_of_document(uri);
  if (!folder) return std::nullopt;
  std::string as_written(text_of(document, model.spans[event]));
  std::erase(as_written, '\r');  // dropped as the line reader drops it
  std::optional<std::string> path = locate_target(*folder, as_written);
  if (!path) return std::nullopt;
  return Location{uri_of_path(*path), {}};
}

// The kind of the recording under the cursor decides. An execute recording leads to a file and
// never falls back to a declaration, so a target that is not found answers nothing. Other names go
// to their declaration in this document first, and elsewhere only when it has none.
std::optional<Location> definition_of(Session& session, const CursorRequest& request) {
  if (!request.name) return std::nullopt;
  const DocumentModel& model = *request.model;
  std::uint32_t event = request.name->event;
  if (recorded_kind(model.checked.log.events[event].keyword) == SymbolKind::execute) {
    return target_location(*request.document, model, request.uri, event);
  }
  std::optional<std::uint32_t> declaration = declaration_of(model, request.name->name);
  if (!declaration) return definition_elsewhere(session, request);
  return Location{request.uri, range_of(session, *request.document, model.spans[*declaration])};
}

// params.context.includeDeclaration, false when it is not given.
bool include_declaration_param(const json& params) {
  const json* context = optional_member(params, "context");
  // A missing context and a missing flag both count as false; a flag that is present goes through
  // as_bool.
  if (context == nullptr) return false;
  const json* include = optional_member(*context, "includeDeclaration");
  return include != nullptr && as_bool(*include, "params.context.includeDeclaration");
}

// Nothing and an empty list differ: nothing means no name at the cursor, while a name that is only
// declared can give an empty list when declarations are not wanted.
std::optional<std::vector<Location>> references_of(Session& session, const CursorRequest& request,
                                                   bool with_declaration) {
  if (!request.name) return std::nullopt;
  if (names_procedure(request)) {
    auto across = references_across(session, request, with_declaration);
    // When the search across files gives no result, the procedure is treated like any other name
    // and its places in this document are listed.
    if (across) return across;
  }
  std::vector<Location> locations;
  std::size_t count = 0;
  for (const Span& place : spans_of(*request.model, request.name->name, with_declaration)) {
    // Cancellation is looked for at every 4096th place, so a shorter list is built without a look.
    if (++count % 4096 == 0) check_cancelled(session);
    locations.push_back({request.uri, range_of(session, *request.document, place)});
  }
  return locations;
}

// Tells declarations from uses by walking two lists in step, which needs `uses` to keep the order
// of `every`. With places A, B, C and uses B, C, place A differs from B and is marked a
// declaration; B and C then match in turn.
std::optional<std::vector<Highlight>> highlights_of(const Session& session,
                                                    const CursorRequest& request) {
  if (!request.name) return std::nullopt;
  std::vector<Span> every = spans_of(*request.model, request.name->name, true);
  // The same less declarations.
  std::vector<Span> uses = spans_of(*request.model, request.name->name, false);
  std::vector<Highlight> highlights;
  std::size_t next_use = 0;
  for (const Span& place : every) {
    bool is_use = next_use < uses.size() && uses[next_use].begin == place.begin &&
                  uses[next_use].end == place.end;
    // Moves on only after a match, so a declaration leaves the same use waiting for the next
    // place. Once the uses run out, the places left are declarations.
    if (is_use) ++next_use;
    highlights.push_back({range_of(session, *request.document, place), !is_use});
  }
  return highlights;
}

}  // namespace

json answer_definition(Session& session, const json& params) {
  return location_json(definition_of(session, cursor_request(session, params)));
}

// Does in two steps what the other answers leave to cursor_request, so that the flag is read from
// the parameters before the analysis is started.
json answer_references(Session& session, const json& params) {
  CursorRequest request = cursor_place(session, params);
  bool with_declaration = include_declaration_param(params);
  analyse_cursor(session, request);
  return locations_json(references_of(session, request, with_declaration));
}

json answer_highlight(Session& session, const json& params) {
  return highlights_json(highlights_of(session, cursor_request(session, params)));
}
