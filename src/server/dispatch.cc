// Dispatch: the life cycle's rules first (nothing before initialize, nothing after shutdown),
// then the answer of the method. Whatever an answer throws becomes the request's error
// response; nothing a client sends ends the server but exit and the end of the input.
#include <chrono>
#include <cstdio>
#include <new>
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/exit_status.h"
#include "server/params.h"
#include "server/protocol.h"
#include "server/requests.h"
#include "server/session.h"

namespace {

using nlohmann::json;

struct Request {
  const char* method;
  Answer answer;
};

constexpr Request kRequests[] = {
    {"initialize", answer_initialize},
    {"shutdown", answer_shutdown},
    {"textDocument/definition", answer_definition},
    {"textDocument/declaration", answer_definition},
    {"textDocument/references", answer_references},
    {"textDocument/documentHighlight", answer_highlight},
    {"textDocument/hover", answer_hover},
    {"textDocument/documentSymbol", answer_document_symbols},
    {"textDocument/diagnostic", answer_diagnostic},
    {"textDocument/prepareRename", answer_prepare_rename},
    {"textDocument/rename", answer_rename},
    {"textDocument/completion", answer_completion},
    {"textDocument/codeAction", answer_code_action},
    {"textDocument/documentLink", answer_document_links},
    {"textDocument/foldingRange", answer_folding_ranges},
    {"textDocument/semanticTokens/full", answer_semantic_tokens},
    {"textDocument/semanticTokens/range", answer_semantic_tokens_range},
    {"workspace/symbol", answer_workspace_symbols},
    {"textDocument/prepareCallHierarchy", answer_prepare_call_hierarchy},
    {"callHierarchy/incomingCalls", answer_incoming_calls},
    {"callHierarchy/outgoingCalls", answer_outgoing_calls},
    {"textDocument/codeLens", answer_code_lens},
};

struct Notification {
  const char* method;
  Act act;
};

constexpr Notification kNotifications[] = {
    {"initialized", act_initialized},
    {"textDocument/didOpen", act_did_open},
    {"textDocument/didChange", act_did_change},
    {"textDocument/didClose", act_did_close},
    {"textDocument/didSave", act_did_save},
    {"workspace/didChangeWatchedFiles", act_watched_files_changed},
    {"workspace/didChangeWorkspaceFolders", act_workspace_folders_changed},
    {"$/setTrace", act_set_trace},
};

// The id is passed as JSON so that it goes back with the type the client gave it; null stands in
// when the message had no usable id.
void send_error(Session& session, const json& id, int code, std::string_view message) {
  send_message(session.outbox,
               {{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

Answer find_answer(std::string_view method) {
  for (const Request& request : kRequests) {
    if (method == request.method) return request.answer;
  }
  return nullptr;
}

Act find_act(std::string_view method) {
  for (const Notification& notification : kNotifications) {
    if (method == notification.method) return notification.act;
  }
  return nullptr;
}

// The refusal the life cycle gives a request before its method is looked at, or 0.
int stage_refusal(const Session& session, std::string_view method, const char*& text) {
  // The text is written only along with a nonzero code, so the caller's empty default stays when
  // the request may go on.
  if (session.stage == Stage::waiting && method != "initialize") {
    text = "the server is not initialized yet";
    return error_code::kServerNotInitialized;
  }
  if (session.stage == Stage::running && method == "initialize") {
    text = "the server is already initialized";
    return error_code::kInvalidRequest;
  }
  // Even a second shutdown is refused here, since the stage is tested without regard to the
  // method.
  if (session.stage == Stage::shut_down || session.stage == Stage::exited) {
    text = "the server is shut down";
    return error_code::kInvalidRequest;
  }
  return 0;
}

// The request has been answered: storage that runs out now costs only the log its line.
void log_time_taken(Session& session, std::string_view method, const json& id,
                    std::chrono::steady_clock::time_point started) {
  auto taken =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
  char figure[32];
  std::snprintf(figure, sizeof figure, "%.1f", taken.count());
  try {
    log_line(session.log, std::string(method) + " " + id.dump() + ": " + figure + " ms");
  } catch (const std::bad_alloc&) {
  }
}

void answer_request(Session& session, const json& id, std::string_view method, const json& params) {
  const char* refusal_text = "";
  if (int refusal = stage_refusal(session, method, refusal_text)) {
    send_error(session, id, refusal, refusal_text);
    return;
  }
  Answer answer = find_answer(method);
  if (answer == nullptr) {
    send_error(session, id, error_code::kMethodNotFound, "no method " + std::string(method));
    return;
  }
  session.current_request = id.dump();
  if (session.hooks.cancelled && session.hooks.cancelled(session.current_request)) {
    send_error(session, id, error_code::kRequestCancelled, "the request was cancelled");
    return;
  }
  auto started = std::chrono::steady_clock::now();
  try {
    json result = answer(session, params);
    send_message(session.outbox, {{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
  } catch (const ProtocolError& error) {
    send_error(session, id, error.code, error.message);
  } catch (const json::exception& error) {
    // A params value of a type the answer did not expect, met beyond what it checked.
    send_error(session, id, error_code::kInvalidParams, error.what());
  } catch (const std::bad_alloc&) {
    log_problem(session.log, method, kOutOfMemoryMessage);
    answer_out_of_memory(session.outbox, session.log, id);
  }
  session.current_request.clear();
  if (log_wanted(session.log)) log_time_taken(session, method, id, started);
}

void act_on_notification(Session& session, std::string_view method, const json& params) {
  if (method == "exit") {
    session.exit_status = session.stage == Stage::shut_down ? kExitSuccess : kExitFailure;
    session.stage = Stage::exited;
    return;
  }
  // Before initialize the protocol drops notifications; after shutdown only exit matters.
  if (session.stage != Stage::running) return;
  Act act = find_act(method);
  if (act == nullptr) return;  // unknown, or one the server need not act on: ignored
  try {
    act(session, params);
  } catch (const ProtocolError& error) {
    log_line(session.log, std::string(method) + ": " + error.message);
  } catch (const json::exception& error) {
    log_line(session.log, std::string(method) + ": " + error.what());
  } catch (const std::bad_alloc&) {
    log_problem(session.log, method, kOutOfMemoryMessage);
  }
}

// The protocol's ids are integers and strings; any other is answered with null and never
// dumped.
bool usable_id(const json& id) { return id.is_number_integer() || id.is_string(); }

}  // namespace

void handle_message(Session& session, const json& message) {
  if (!message.is_object()) {
    send_error(session, nullptr, error_code::kInvalidRequest, "a message must be a JSON object");
    return;
  }
  auto id = message.find("id");
  bool has_id = id != message.end();
  auto method = message.find("method");
  if (method == message.end()) {
    // A response to one of the server's own requests (a progress token's creation) is taken
    // as it comes: nothing waits for it.
    if (has_id && (message.contains("result") || message.contains("error"))) {
      note_response(session, *id, message.contains("error"));
      return;
    }
    send_error(session, has_id && usable_id(*id) ? *id : json(nullptr), error_code::kInvalidRequest,
               "a message without a method");
    return;
  }
  if (has_id && !usable_id(*id)) {
    send_error(session, nullptr, error_code::kInvalidRequest, "an id must be a number or a string");
    return;
  }
  auto version = message.find("jsonrpc");
  if (!method->is_string() || (version != message.end() && !is_text(*version, "2.0"))) {
    if (has_id) send_error(session, *id, error_code::kInvalidRequest, "not a JSON-RPC 2.0 request");
    return;
  }
  static const json kNoParams = json::object();
  auto params = message.find("params");
  const json& given = params == message.end() ? kNoParams : *params;
  const std::string& name = method->get_ref<const std::string&>();
  if (has_id) {
    answer_request(session, *id, name, given);
  } else {
    act_on_notification(session, name, given);
  }
}
