// The life cycle: initialize agrees on the position encoding and tells what the server answers;
// initialized asks for the files to be watched and starts the workspace walk; shutdown lets the
// next exit end the server with status 0.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/semantic_tokens.h"
#include "server/session.h"

using nlohmann::json;

namespace {

// Past this, one message of diagnostics is more than any editor shows in good time.
constexpr std::int64_t kMostDiagnosticsAllowed = 10000;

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

// Follows the keys one level deeper each time and tells only whether the last is there; its value
// is not looked at.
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
  // The lock is needed because the reading thread may be writing to the log meanwhile. The value
  // is read before it, so a bad one throws without touching the log's settings.
  std::lock_guard lock(session.log.mutex);
  // Any other value, "off" among them, turns the copy on standard error off.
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

// initializationOptions.maxDiagnostics: the most diagnostics of one document, from 1.
void take_initialization_options(Session& session, const json& params) {
  const json* options = optional_member(params, "initializationOptions");
  if (options == nullptr || !options->is_object()) return;
  const json* most = optional_member(*options, "maxDiagnostics");
  if (most == nullptr) return;
  std::int64_t count = as_unsigned(*most, "params.initializationOptions.maxDiagnostics");
  if (count == 0) {
    throw ProtocolError{error_code::kInvalidParams,
                        "params.initializationOptions.maxDiagnostics must be 1 or more"};
  }
  session.most_diagnostics = static_cast<std::size_t>(std::min(count, kMostDiagnosticsAllowed));
}

bool is_true_at(const json& object, std::initializer_list<const char*> keys) {
  const json* at = &object;
  for (const char* key : keys) {
    at = optional_member(*at, key);
    if (at == nullptr) return false;
  }
  return at->is_boolean() && at->get<bool>();
}

// How the client takes a workspace edit: documentChanges with versions, and a file made first.
// A resource operation stands only in documentChanges, so a client that makes files takes them
// for such an edit even when it does not announce them (Neovim before 0.8 does not).
void take_edit_capabilities(Session& session, const json& client) {
  session.client_edits_versions =
      is_true_at(client, {"workspace", "workspaceEdit", "documentChanges"});
  session.client_creates_files = false;
  const json* workspace = optional_member(client, "workspace");
  const json* edit = workspace != nullptr ? optional_member(*workspace, "workspaceEdit") : nullptr;
  const json* operations = edit != nullptr ? optional_member(*edit, "resourceOperations") : nullptr;
  if (operations == nullptr || !operations->is_array()) return;
  for (const json& operation : *operations) {
    if (is_text(operation, "create")) session.client_creates_files = true;
  }
}

// The files whose change on disk changes a document's diagnostics: the project files (targets
// of EXECUTE and TRANSFER, members of a program) and the declarations file, looked up as
// tessavor.decl and TESSAVOR.DECL.
void register_watches(Session& session) {
  json watchers = json::array();
  for (const char* glob : {"**/*.{prj,PRJ}", "**/tessavor.decl", "**/TESSAVOR.DECL"}) {
    watchers.push_back({{"globPattern", glob}});
  }
  std::string id = "tessavor-watch-" + std::to_string(session.next_server_request++);
  send_message(session.outbox, {{"jsonrpc", "2.0"},
                                {"id", id},
                                {"method", "client/registerCapability"},
                                {"params",
                                 {{"registrations",
                                   {{{"id", id},
                                     {"method", "workspace/didChangeWatchedFiles"},
                                     {"registerOptions", {{"watchers", watchers}}}}}}}}});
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
      {"callHierarchyProvider", true},
      {"codeLensProvider", {{"resolveProvider", false}}},
      {"renameProvider", {{"prepareProvider", true}}},
      {"completionProvider", {{"triggerCharacters", {"$", " "}}}},
      {"documentLinkProvider", {{"resolveProvider", false}}},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", semantic_tokens_legend()}, {"full", true}, {"range", true}}},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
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
  take_initialization_options(session, params);
  if (const json* trace = optional_member(params, "trace")) take_trace(session, *trace);
  session.encoding = encoding;
  session.client_pulls_diagnostics = has_path(client, {"textDocument", "diagnostic"});
  session.client_shows_progress = is_true_at(client, {"window", "workDoneProgress"});
  session.client_refreshes_diagnostics =
      is_true_at(client, {"workspace", "diagnostics", "refreshSupport"});
  session.client_refreshes_code_lenses =
      is_true_at(client, {"workspace", "codeLens", "refreshSupport"});
  session.client_registers_watches =
      is_true_at(client, {"workspace", "didChangeWatchedFiles", "dynamicRegistration"});
  take_edit_capabilities(session, client);
  session.workspace_folders = std::move(folders);
  session.stage = Stage::running;
  return answer;
}

void act_initialized(Session& session, const json&) {
  if (session.client_registers_watches) register_watches(session);
  start_workspace_walk(session, session.workspace_folders);
}

// Only the stage changes here; the process ends at the exit that follows. The null is the result
// the protocol expects.
json answer_shutdown(Session& session, const json&) {
  session.stage = Stage::shut_down;
  return nullptr;
}

// Unlike in initialize, where the trace may be left out, the value is required here.
void act_set_trace(Session& session, const json& params) {
  take_trace(session, member(params, "value", "params"));
}
