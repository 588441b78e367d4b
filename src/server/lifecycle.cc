// The life cycle: initialize agrees on the position encoding and tells what the server answers;
// shutdown lets the next exit end the server with status 0.
#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/semantic_tokens.h"
#include "server/session.h"

using nlohmann::json;

namespace {

// UTF-8 when the client offers it, since the document is bytes; else the protocol's UTF-16.
PositionEncoding choose_encoding(const json& capabilities) {
  const json* general = optional_member(capabilities, "general");
  const json* offered =
      general != nullptr ? optional_member(*general, "positionEncodings") : nullptr;
  if (offered == nullptr) return PositionEncoding::utf16;
  for (const json& encoding : as_array(*offered, "params.capabilities.general.positionEncodings")) {
    if (is_text(encoding, "utf-8")) return PositionEncoding::utf8;
  }
  return PositionEncoding::utf16;
}

bool has_path(const json& object, std::initializer_list<const char*> keys) {
  const json* at = &object;
  for (const char* key : keys) {
    at = optional_member(*at, key);
    if (at == nullptr) return false;
  }
  return true;
}

void take_trace(Session& session, const json& value) {
  std::string trace = as_string(value, "params.trace");
  std::lock_guard lock(session.log.mutex);
  session.log.to_standard_error = trace == "messages" || trace == "verbose";
}

void take_folder(std::vector<std::string>& paths, const std::string& uri) {
  if (std::optional<std::string> path = path_of_uri(uri)) paths.push_back(*path);
}

std::vector<std::string> workspace_folders(const json& params) {
  std::vector<std::string> paths;
  if (const json* folders = optional_member(params, "workspaceFolders")) {
    for (const json& folder : as_array(*folders, "params.workspaceFolders")) {
      take_folder(paths, as_string(member(folder, "uri", "params.workspaceFolders[]"),
                                   "params.workspaceFolders[].uri"));
    }
  } else if (const json* root = optional_member(params, "rootUri")) {
    take_folder(paths, as_string(*root, "params.rootUri"));
  }
  return paths;
}

json capabilities(PositionEncoding encoding) {
  return {
      {"positionEncoding", encoding == PositionEncoding::utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync",
       {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
      {"definitionProvider", true},
      {"declarationProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"hoverProvider", true},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"completionProvider", {{"triggerCharacters", {"$", " "}}}},
      {"documentLinkProvider", {{"resolveProvider", false}}},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", semantic_tokens_legend()}, {"full", true}, {"range", true}}},
      {"diagnosticProvider", {{"interFileDependencies", true}, {"workspaceDiagnostics", false}}},
      {"workspace", {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}},
  };
}

}  // namespace

json answer_initialize(Session& session, const json& params) {
  as_object(params, "params");
  if (const json* process = optional_member(params, "processId")) {
    if (!process->is_number_integer()) {
      throw ProtocolError{error_code::kInvalidParams, "params.processId must be an integer"};
    }
  }
  static const json kNone = json::object();
  const json* given = optional_member(params, "capabilities");
  const json& client = given != nullptr ? as_object(*given, "params.capabilities") : kNone;
  // The session takes what was agreed only once the answer is whole, so that an initialize
  // that fails halfway, for want of storage too, leaves the server waiting for another.
  PositionEncoding encoding = choose_encoding(client);
  std::vector<std::string> folders = workspace_folders(params);
  json answer = {{"capabilities", capabilities(encoding)},
                 {"serverInfo", {{"name", "tessavor"}, {"version", TESSAVOR_VERSION}}}};
  if (const json* trace = optional_member(params, "trace")) take_trace(session, *trace);
  session.encoding = encoding;
  session.client_pulls_diagnostics = has_path(client, {"textDocument", "diagnostic"});
  session.client_shows_progress = has_path(client, {"window", "workDoneProgress"}) &&
                                  client["window"]["workDoneProgress"] == true;
  session.workspace_folders = std::move(folders);
  session.stage = Stage::running;
  return answer;
}

json answer_shutdown(Session& session, const json&) {
  session.stage = Stage::shut_down;
  return nullptr;
}

void act_set_trace(Session& session, const json& params) {
  take_trace(session, member(params, "value", "params"));
}
