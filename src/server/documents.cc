// The open documents: their text as the client has it, saved or not, and when their
// diagnostics are due.
#include <nlohmann/json.hpp>

#include "server/document_text.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/session.h"
#include "server/workspace_index.h"

using nlohmann::json;

namespace {

using Clock = std::chrono::steady_clock;

void changed(Document& document, Clock::time_point due_at) {
  document.model = nullptr;
  document.diagnostics_due = true;
  document.due_at = due_at;
}

}  // namespace

void act_did_open(Session& session, const json& params) {
  // Everything is read before the document is touched: an opening with a bad field opens nothing.
  const json& item = member(params, "textDocument", "params");
  std::string uri =
      as_string(member(item, "uri", "params.textDocument"), "params.textDocument.uri");
  std::string text =
      as_string(member(item, "text", "params.textDocument"), "params.textDocument.text");
  const json* version = optional_member(item, "version");
  Document& document = session.documents[uri];
  document.text = std::move(text);
  document.lines = index_lines(document.text);
  if (version != nullptr) {
    document.version = version->is_number_integer() ? version->get<std::int64_t>() : 0;
  }
  changed(document, Clock::now());  // a document just opened shows its problems at once
}

void act_did_change(Session& session, const json& params) {
  std::string uri = document_uri(params);
  auto it = session.documents.find(uri);
  if (it == session.documents.end()) {
    throw ProtocolError{error_code::kInvalidParams, "a change of " + uri + ", which is not open"};
  }
  Document& document = it->second;
  // All entries or none: one that cannot be read leaves the text as the last analysis saw it.
  std::vector<ContentChange> edits = read_content_changes(
      as_array(member(params, "contentChanges", "params"), "params.contentChanges"));
  document.model = nullptr;
  for (const ContentChange& edit : edits) apply_content_change(document, edit, session.encoding);
  const json& versioned = params["textDocument"];
  if (const json* version = optional_member(versioned, "version")) {
    if (version->is_number_integer()) document.version = version->get<std::int64_t>();
  }
  changed(document, Clock::now() + session.debounce);  // typing goes on: wait for a pause
}

void act_did_close(Session& session, const json& params) {
  std::string uri = document_uri(params);
  if (session.documents.erase(uri) == 0) return;
  // Its problems are the editor's no more.
  if (!session.client_pulls_diagnostics) {
    send_message(session.outbox, {{"jsonrpc", "2.0"},
                                  {"method", "textDocument/publishDiagnostics"},
                                  {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  }
}

void act_did_save(Session& session, const json& params) {
  std::string uri = document_uri(params);
  refresh_indexed_file(session, uri);
  session.folders.clear();  // a declarations file or a library may have been saved
  // A target that was missing may be there now.
  auto it = session.documents.find(uri);
  if (it == session.documents.end()) return;
  it->second.diagnostics_due = true;
  it->second.due_at = Clock::now();
}
