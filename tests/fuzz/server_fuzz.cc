// Fuzz target: the language server's message reader and dispatch. An even first byte makes the
// rest a stream of client bytes, read in pieces of sizes the bytes choose, every message parsed
// and dispatched; an odd one makes the rest a document, opened, edited and asked every request
// at places the bytes choose. Whatever comes, the server must answer in well-formed frames and
// never crash; it touches no file, since its documents are untitled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "fuzz_frames.h"
#include "server/message_reader.h"
#include "server/session.h"

namespace {

using nlohmann::json;

void send(Session& session, const json& message) { handle_message(session, message); }

void initialize(Session& session, bool utf8) {
  json capabilities = json::object();
  if (utf8) capabilities["general"]["positionEncodings"] = {"utf-8"};
  send(session, {{"jsonrpc", "2.0"},
                 {"id", 0},
                 {"method", "initialize"},
                 {"params", {{"capabilities", capabilities}}}});
  send(session, {{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}});
}

void fuzz_stream(const std::uint8_t* data, std::size_t size) {
  Fuzzed fuzzed;
  MessageReader reader;
  std::size_t at = 0;
  reader.read_bytes = [&](char* out, std::size_t room) -> ssize_t {
    if (at == size) return 0;
    std::size_t piece = 1 + data[at] % 64;  // the piece's size, taken from the byte at its start
    std::size_t count = std::min({room, piece, size - at});
    std::memcpy(out, data + at, count);
    at += count;
    return static_cast<ssize_t>(count);
  };
  std::string body;
  std::string problem;
  for (;;) {
    ReadOutcome outcome = read_message(reader, body, problem);
    if (outcome == ReadOutcome::end || outcome == ReadOutcome::cut_short ||
        outcome == ReadOutcome::failed) {
      break;
    }
    if (outcome != ReadOutcome::message) continue;
    json message = json::parse(body, nullptr, false);
    if (!message.is_discarded()) handle_message(fuzzed.session, message);
    if (fuzzed.session.stage == Stage::exited) break;
  }
  publish_due_diagnostics(fuzzed.session, std::chrono::steady_clock::now() + std::chrono::hours(1));
  checked_frames(fuzzed.written);
}

void fuzz_document(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return;
  Fuzzed fuzzed;
  Session& session = fuzzed.session;
  initialize(session, data[0] & 2);
  const int line = data[1] % 8;
  const int character = data[2] % 32;
  std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
  // The client's JSON holds UTF-8 only; other bytes arrive as the replacement character.
  text = json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  text = json::parse(text).get<std::string>();
  const json document = {{"uri", "untitled:F"}};
  send(session,
       {{"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", "untitled:F"}, {"version", 1}, {"text", text}}}}}});
  json position = {{"line", line}, {"character", character}};
  int id = 1;
  for (const char* method :
       {"textDocument/definition", "textDocument/references", "textDocument/documentHighlight",
        "textDocument/hover", "textDocument/prepareRename", "textDocument/completion",
        "textDocument/prepareCallHierarchy"}) {
    send(session, {{"jsonrpc", "2.0"},
                   {"id", id++},
                   {"method", method},
                   {"params",
                    {{"textDocument", document},
                     {"position", position},
                     {"context", {{"includeDeclaration", true}}}}}});
  }
  for (const char* name : {"$NEW", "NEW", "X Y"}) {
    send(session,
         {{"jsonrpc", "2.0"},
          {"id", id++},
          {"method", "textDocument/rename"},
          {"params", {{"textDocument", document}, {"position", position}, {"newName", name}}}});
  }
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange",
                             "textDocument/semanticTokens/full", "textDocument/documentLink",
                             "textDocument/diagnostic", "textDocument/codeLens"}) {
    send(session, {{"jsonrpc", "2.0"},
                   {"id", id++},
                   {"method", method},
                   {"params", {{"textDocument", document}}}});
  }
  // The quick fixes of the findings from the cursor on, and of a diagnostic at the cursor.
  json to_end = {{"start", position}, {"end", {{"line", line + 4}, {"character", 0}}}};
  json at_cursor = {{"range", {{"start", position}, {"end", position}}}, {"code", "TSV102"}};
  for (const json& diagnostics : {json::array(), json::array({at_cursor})}) {
    send(session, {{"jsonrpc", "2.0"},
                   {"id", id++},
                   {"method", "textDocument/codeAction"},
                   {"params",
                    {{"textDocument", document},
                     {"range", to_end},
                     {"context", {{"diagnostics", diagnostics}}}}}});
  }
  send(session, {{"jsonrpc", "2.0"},
                 {"id", id++},
                 {"method", "workspace/symbol"},
                 {"params", {{"query", "A"}}}});
  // An edit from the cursor to a place further on, and the diagnostics of the result.
  json end = {{"line", line + data[1] / 8 % 3}, {"character", data[2] / 32}};
  send(session,
       {{"jsonrpc", "2.0"},
        {"method", "textDocument/didChange"},
        {"params",
         {{"textDocument", {{"uri", "untitled:F"}, {"version", 2}}},
          {"contentChanges",
           {{{"range", {{"start", position}, {"end", end}}}, {"text", text.substr(0, 8)}}}}}}});
  send(session,
       {{"jsonrpc", "2.0"},
        {"id", id++},
        {"method", "textDocument/semanticTokens/range"},
        {"params", {{"textDocument", document}, {"range", {{"start", position}, {"end", end}}}}}});
  const Document& edited = session.documents.at("untitled:F");
  fuzz_check(edited.lines.starts == index_lines(edited.text).starts);
  publish_due_diagnostics(session, std::chrono::steady_clock::now() + std::chrono::hours(1));
  checked_frames(fuzzed.written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  if (data[0] & 1) {
    fuzz_document(data + 1, size - 1);
  } else {
    fuzz_stream(data + 1, size - 1);
  }
  return 0;
}
