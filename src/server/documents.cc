// The open documents: their text as the client has it, saved or not, and when their
// diagnostics are due.
#include <nlohmann/json.hpp>
#include <optional>

#include "server/document_text.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/server_program.h"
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
  // Everything is read, and the document made whole, before it takes the place of the one open
  // under its URI, if any: an opening with a bad field opens nothing, and storage that runs out
  // on the way leaves the documents as they were.
  const json& item = member(params, "textDocument", "params");
  std::string uri =
      as_string(member(item, "uri", "params.textDocument"), "params.textDocument.uri");
  Document document;
  document.text =
      as_string(member(item, "text", "params.textDocument"), "params.textDocument.text");
  document.lines = index_lines(document.text);
  if (const json* version = optional_member(item, "version")) {
    document.version = version->is_number_integer() ? version->get<std::int64_t>() : 0;
  }
  changed(document, Clock::now());  // a document just opened shows its problems at once
  program_document_came_or_went(session, uri);
  session.documents.insert_or_assign(std::move(uri), std::move(document));
}

void act_did_change(Session& session, const json& params) {
  std::string uri = document_uri(params);
  auto it = session.documents.find(uri);
  if (it == session.documents.end()) {
    throw ProtocolError{error_code::kInvalidParams, "a change of " + uri + ", which is not open"};
  }
  // All entries or none: one that cannot be read leaves the text as the last analysis saw it.
  std::vector<ContentChange> edits = read_content_changes(
      as_array(member(params, "contentChanges", "params"), "params.contentChanges"));
  // Storage that runs out must leave the document as the client last had it too. One change, as
  // typing sends, is applied in place, which leaves it so; several go to a copy that takes the
  // document's place once all are applied.
  std::optional<Document> copy;
  if (edits.size() > 1) copy = it->second;
  Document& document = copy ? *copy : it->second;
  for (const ContentChange& edit : edits) apply_content_change(document, edit, session.encoding);
  const json& versioned = params["textDocument"];
  if (const json* version = optional_member(versioned, "version")) {
    if (version->is_number_integer()) document.version = version->get<std::int64_t>();
  }
  changed(document, Clock::now() + session.debounce);  // typing goes on: wait for a pause
  if (copy) it->second = std::move(*copy);
  // The other files of its program may read what it declares.
  diagnose_program_again(session, uri, it->second.due_at);
}

void act_did_close(Session& session, const json& params) {
  std::string uri = document_uri(params);
  if (session.documents.erase(uri) == 0) return;
  program_document_came_or_went(session, uri);  // the disk's text of it counts again
  diagnose_program_again(session, uri, Clock::now());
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
  forget_folder_declarations(session);  // a declarations file or a library may have been saved
  // A target that was missing may be there now, in this document or in any other.
  diagnose_open_documents_again(session);
}

void diagnose_open_documents_again(Session& session) {
  if (session.client_pulls_diagnostics && session.client_refreshes_diagnostics) {
    send_message(session.outbox,
                 {{"jsonrpc", "2.0"},
                  {"id", "tessavor-refresh-" + std::to_string(session.next_server_request++)},
                  {"method", "workspace/diagnostic/refresh"}});
  }
  auto now = Clock::now();
  for (auto& [uri, document] : session.documents) {
    document.diagnostics_due = true;
    document.due_at = now;
  }
}
