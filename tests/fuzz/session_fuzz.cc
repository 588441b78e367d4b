// Fuzz target: sessions of well-formed language server messages whose params the bytes choose
// and spoil (fields missing or of the wrong type, nested deep, numbers too large, positions
// past the text, changes of several entries). After each message the server's open documents
// must be the client's model of them (session_model.h) with a line index of their text, and
// each request must get the answer that a new session opened on the model's text gives: no
// answer may come from an older text. An odd first byte instead runs a short session through
// the server's two threads, mostly with one allocation of the reading thread failing.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_frames.h"
#include "server/file_uri.h"
#include "server/server_loop.h"
#include "server/session.h"
#include "session_model.h"
#include "support/failing_allocation.h"

namespace {

using nlohmann::json;

json message(const std::string& method, json params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

json request(std::int64_t id, const std::string& method, json params) {
  json sent = message(method, std::move(params));
  sent["id"] = id;
  return sent;
}

json initialize_request(bool utf8) {
  json capabilities = json::object();
  if (utf8) capabilities["general"]["positionEncodings"] = {"utf-8"};
  return request(0, "initialize", {{"capabilities", capabilities}});
}

// Arrays in arrays, `depth` of them, built without recursion.
json nested(std::size_t depth) {
  json value = json::array();
  for (std::size_t i = 1; i < depth; ++i) value = json::array({std::move(value)});
  return value;
}

constexpr std::size_t kDepths[] = {2, 1'000, 100'000};

// What a field holds in place of the value it should.
json wrong_value(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange(0, 8)) {
    case 0:
      return nullptr;
    case 1:
      return "0";
    case 2:
      return true;
    case 3:
      return 1.0;
    case 4:
      return -1;
    case 5:
      return std::uint64_t{1} << 63;
    case 6:
      return std::int64_t{INT32_MAX} + 1;
    case 7:
      return json::object();
    default:
      return nested(in.PickValueInArray(kDepths));
  }
}

// Puts `key` into `object`: mostly `value`, in a spoiled message sometimes nothing or a wrong one.
void put(FuzzedDataProvider& in, bool spoiled, json& object, const char* key, json value) {
  int fate = spoiled ? in.ConsumeIntegralInRange(0, 7) : 7;
  if (fate == 0) return;
  object[key] = fate == 1 ? wrong_value(in) : std::move(value);
}

constexpr const char* kPieces[] = {
    "LABEL ", "JUMP ", "PROCEDURE ", "CALL ", "EXECUTE ", "TRANSFER ",    "COMMAND ",
    "REM ",   "$A",    "$B",         "%1",    "TOP",      "top",          " = ",
    "\n",     "\r\n",  "\r",         "\t",    "\xc3\xa9", "\xe2\x82\xac", "\xf0\x9f\x98\x80",
    "\x1a",   "'",     "X"};

std::string fuzzed_text(FuzzedDataProvider& in) {
  std::string text;
  for (int pieces = in.ConsumeIntegralInRange(0, 24); pieces > 0; --pieces) {
    text += in.PickValueInArray(kPieces);
  }
  return text;
}

constexpr const char* kUris[] = {"untitled:A", "untitled:B"};

// A folder whose files are one program, made once for the process: two of its files are
// documents the session may open and one stays on disk, so that the answers read across open
// and unopened files and the program's model, kept current one change at a time, must answer as
// a new session's does.
struct ProgramFolder {
  std::string folder;
  std::string uris[2];
  ProgramFolder() {
    namespace fs = std::filesystem;
    folder = (fs::temp_directory_path() / ("tessavor-session-fuzz-" + std::to_string(::getpid())))
                 .string() +
             "/";
    fs::create_directories(folder);
    std::ofstream(folder + "tessavor.decl") << "project\n";
    std::ofstream(folder + "C.PRJ") << "PROCEDURE B\nCALL A\nLABEL A\nEXECUTE P.PRJ\n";
    uris[0] = uri_of_path(folder + "P.PRJ");
    uris[1] = uri_of_path(folder + "Q.PRJ");
  }
  ~ProgramFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  static const ProgramFolder& program_folder();
};

const ProgramFolder& ProgramFolder::program_folder() {
  static const ProgramFolder made;
  return made;
}

std::string fuzzed_uri(FuzzedDataProvider& in) {
  int pick = in.ConsumeIntegralInRange(0, 3);
  if (pick < 2) return kUris[pick];
  return ProgramFolder::program_folder().uris[pick - 2];
}

json fuzzed_number(FuzzedDataProvider& in, int most) {
  if (in.ConsumeIntegralInRange(0, 15) == 0) return INT32_MAX;
  return in.ConsumeIntegralInRange(0, most);
}

json fuzzed_position(FuzzedDataProvider& in, bool spoiled) {
  json position = json::object();
  put(in, spoiled, position, "line", fuzzed_number(in, 6));
  put(in, spoiled, position, "character", fuzzed_number(in, 12));
  return position;
}

json fuzzed_range(FuzzedDataProvider& in, bool spoiled) {
  json range = json::object();
  put(in, spoiled, range, "start", fuzzed_position(in, spoiled));
  put(in, spoiled, range, "end", fuzzed_position(in, spoiled));
  return range;
}

json fuzzed_document(FuzzedDataProvider& in, bool spoiled) {
  json document = json::object();
  put(in, spoiled, document, "uri", fuzzed_uri(in));
  return document;
}

json did_open(FuzzedDataProvider& in, bool spoiled) {
  json document = fuzzed_document(in, spoiled);
  put(in, spoiled, document, "version", 1);
  put(in, spoiled, document, "text", fuzzed_text(in));
  json params = json::object();
  put(in, spoiled, params, "textDocument", std::move(document));
  return message("textDocument/didOpen", std::move(params));
}

// A spoiled change has one part spoiled: its own fields, or those of one of its entries.
json did_change(FuzzedDataProvider& in, bool spoiled) {
  const int count = in.ConsumeIntegralInRange(1, 4);
  const int spoiled_part = spoiled ? in.ConsumeIntegralInRange(0, count) : -1;
  json entries = json::array();
  for (int part = 1; part <= count; ++part) {
    bool bad = part == spoiled_part;
    json entry = json::object();
    // A whole new text now and then; mostly an edit of a range.
    if (in.ConsumeIntegralInRange(0, 5) != 0) put(in, bad, entry, "range", fuzzed_range(in, bad));
    put(in, bad, entry, "text", fuzzed_text(in));
    entries.push_back(std::move(entry));
  }
  bool bad = spoiled_part == 0;
  json document = fuzzed_document(in, bad);
  put(in, bad, document, "version", 2);
  json params = json::object();
  put(in, bad, params, "textDocument", std::move(document));
  put(in, bad, params, "contentChanges", std::move(entries));
  return message("textDocument/didChange", std::move(params));
}

constexpr const char* kAtCursor[] = {
    "textDocument/hover",      "textDocument/completion",          "textDocument/definition",
    "textDocument/references", "textDocument/documentHighlight",   "textDocument/prepareRename",
    "textDocument/rename",     "textDocument/prepareCallHierarchy"};
constexpr const char* kWholeDocument[] = {
    "textDocument/semanticTokens/full", "textDocument/documentSymbol", "textDocument/foldingRange",
    "textDocument/documentLink", "textDocument/codeLens"};
constexpr const char* kHierarchyKinds[] = {"procedure", "top level", "file", "class"};
constexpr const char* kHierarchyNames[] = {"A", "B", "", "NEW", "$B"};

// A call hierarchy item as the server gives one, or one it never gave: its data's kind, path
// and name picked, any of them spoiled.
json fuzzed_hierarchy_item(FuzzedDataProvider& in, bool spoiled) {
  const ProgramFolder& program = ProgramFolder::program_folder();
  const std::string paths[] = {"", program.folder + "C.PRJ", program.folder + "P.PRJ", "/X.PRJ"};
  json data = json::object();
  put(in, spoiled, data, "kind", in.PickValueInArray(kHierarchyKinds));
  put(in, spoiled, data, "path", paths[in.ConsumeIntegralInRange(0, 3)]);
  put(in, spoiled, data, "name", in.PickValueInArray(kHierarchyNames));
  json item = {{"name", "X"}, {"kind", 12}};
  put(in, spoiled, item, "uri", fuzzed_uri(in));
  put(in, spoiled, item, "data", std::move(data));
  return item;
}
constexpr const char* kNewNames[] = {"$NEW", "NEW", "X Y", "top", "", "$B"};

constexpr const char* kCodes[] = {"TSV101", "TSV102", "TSV103", "TSV301", "TSV402", "X"};

// A code action's context: diagnostics of codes at places, none, or kinds it is limited to.
json fuzzed_action_context(FuzzedDataProvider& in, bool spoiled) {
  json diagnostics = json::array();
  for (int count = in.ConsumeIntegralInRange(0, 2); count > 0; --count) {
    json diagnostic = json::object();
    put(in, spoiled, diagnostic, "range", fuzzed_range(in, spoiled));
    put(in, spoiled, diagnostic, "code", in.PickValueInArray(kCodes));
    diagnostics.push_back(std::move(diagnostic));
  }
  json context = json::object();
  put(in, spoiled, context, "diagnostics", std::move(diagnostics));
  if (in.ConsumeIntegralInRange(0, 7) == 0) {
    context["only"] = {in.ConsumeBool() ? "quickfix" : "refactor"};
  }
  return context;
}

json fuzzed_request(FuzzedDataProvider& in, bool spoiled, std::int64_t id) {
  json params = json::object();
  put(in, spoiled, params, "textDocument", fuzzed_document(in, spoiled));
  if (in.ConsumeIntegralInRange(0, 7) == 0) {
    json item = {{"item", fuzzed_hierarchy_item(in, spoiled)}};
    return request(id,
                   in.ConsumeBool() ? "callHierarchy/incomingCalls" : "callHierarchy/outgoingCalls",
                   std::move(item));
  }
  int kind = in.ConsumeIntegralInRange(0, 3);
  std::string method = kind == 0   ? in.PickValueInArray(kAtCursor)
                       : kind == 1 ? in.PickValueInArray(kWholeDocument)
                       : kind == 2 ? "textDocument/semanticTokens/range"
                                   : "textDocument/codeAction";
  if (kind == 0) put(in, spoiled, params, "position", fuzzed_position(in, spoiled));
  if (kind >= 2) put(in, spoiled, params, "range", fuzzed_range(in, spoiled));
  if (kind == 3) put(in, spoiled, params, "context", fuzzed_action_context(in, spoiled));
  if (method == "textDocument/references") {
    put(in, spoiled, params, "context", {{"includeDeclaration", in.ConsumeBool()}});
  }
  if (method == "textDocument/rename")
    put(in, spoiled, params, "newName", in.PickValueInArray(kNewNames));
  return request(id, method, std::move(params));
}

// A message whose id is arrays in arrays, with or without a method, a result or an error.
json deep_id_message(FuzzedDataProvider& in) {
  json sent = {{"jsonrpc", "2.0"}, {"id", nested(in.PickValueInArray(kDepths))}};
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
      sent["method"] = "textDocument/hover";
      break;
    case 1:
      sent["result"] = nullptr;
      break;
    case 2:
      sent["error"] = {{"code", -1}, {"message", "no"}};
      break;
    default:
      break;  // neither
  }
  return sent;
}

// The response to request `id` among what the server wrote from `from` on.
json response_to(const std::string& written, std::size_t from, std::int64_t id) {
  for (json& sent : checked_frames(written.substr(from))) {
    if (sent.contains("id") && !sent.contains("method") && sent["id"] == id) return sent;
  }
  fuzz_check(false);  // every request is answered
  return nullptr;
}

// The response of a new session, opened on the model's documents, to `sent`.
json fresh_response(const ModelSession& model, const json& sent) {
  Fuzzed fresh;
  handle_message(fresh.session, initialize_request(model.utf8));
  handle_message(fresh.session, message("initialized", json::object()));
  for (const auto& [uri, text] : model.documents) {
    handle_message(fresh.session, message("textDocument/didOpen",
                                          {{"textDocument", {{"uri", uri}, {"text", text}}}}));
  }
  std::size_t from = fresh.written.size();
  handle_message(fresh.session, sent);
  return response_to(fresh.written, from, sent["id"].get<std::int64_t>());
}

void check_documents(const Session& session, const ModelSession& model) {
  fuzz_check(session.documents.size() == model.documents.size());
  for (const auto& [uri, text] : model.documents) {
    auto it = session.documents.find(uri);
    fuzz_check(it != session.documents.end());
    fuzz_check(it->second.text == text);
    fuzz_check(it->second.lines.starts == model_line_starts(text));
  }
}

void fuzz_session(FuzzedDataProvider& in) {
  Fuzzed fuzzed;
  ModelSession model;
  model.utf8 = in.ConsumeBool();
  handle_message(fuzzed.session, initialize_request(model.utf8));
  handle_message(fuzzed.session, message("initialized", json::object()));
  model.running = true;
  for (std::int64_t id = 1; in.remaining_bytes() > 0 && id < 64; ++id) {
    bool spoiled = in.ConsumeIntegralInRange(0, 3) == 0;
    std::size_t from = fuzzed.written.size();
    json sent;
    switch (in.ConsumeIntegralInRange(0, 15)) {
      case 0:
      case 1:
        sent = did_open(in, spoiled);
        break;
      case 2:
      case 3:
      case 4:
      case 5:
        sent = did_change(in, spoiled);
        break;
      case 6:
        sent = message("textDocument/didClose", {{"textDocument", fuzzed_document(in, spoiled)}});
        break;
      case 7:
        sent = message("$/cancelRequest", {{"id", id - 1}});
        break;
      case 8:
        sent = deep_id_message(in);
        break;
      case 9:
        sent = request(id, "shutdown", nullptr);
        break;
      case 10:
        sent = message("exit", nullptr);
        break;
      default:
        sent = fuzzed_request(in, spoiled, id);
        break;
    }
    const std::string method = sent.value("method", "");
    bool answered = model.running && sent.contains("id") && sent["id"].is_number_integer();
    // What a new session opened on the model's documents answers, asked before this one is.
    json expected = answered ? fresh_response(model, sent) : json();
    handle_message(fuzzed.session, sent);
    if (!sent.contains("id")) model_notification(model, method, sent["params"]);
    if (method == "shutdown") model.running = false;
    check_documents(fuzzed.session, model);
    if (!expected.is_null()) fuzz_check(response_to(fuzzed.written, from, id) == expected);
    if (method == "exit") break;
  }
  publish_due_diagnostics(fuzzed.session, std::chrono::steady_clock::now() + std::chrono::hours(1));
  checked_frames(fuzzed.written);
}

std::string framed_body(const std::string& body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string framed(const json& sent) { return framed_body(sent.dump()); }

// A request whose id is arrays in arrays, written out by hand: dump() would recurse as deep.
std::string framed_deep_id_request(std::size_t depth) {
  return framed_body(R"({"jsonrpc":"2.0","method":"textDocument/hover","id":)" +
                     std::string(depth, '[') + std::string(depth, ']') + "}");
}

// A short session through serve(), whose reading thread meets one failing allocation, with or
// without a request whose id is nested deep: the server must go on, or end with a status, never
// crash.
void fuzz_reading_thread(FuzzedDataProvider& in) {
  auto bytes = std::make_shared<std::string>();
  *bytes += framed(initialize_request(false));
  *bytes += framed(message("initialized", json::object()));
  *bytes += framed(message("textDocument/didOpen",
                           {{"textDocument", {{"uri", kUris[0]}, {"text", fuzzed_text(in)}}}}));
  json position = {{"line", 0}, {"character", 1}};
  *bytes += framed(request(1, "textDocument/hover",
                           {{"textDocument", {{"uri", kUris[0]}}}, {"position", position}}));
  *bytes += framed(message("$/cancelRequest", {{"id", 1}}));  // which the reading thread takes
  if (in.ConsumeBool()) *bytes += framed_deep_id_request(in.PickValueInArray(kDepths));
  *bytes += framed(request(2, "shutdown", nullptr));
  auto at = std::make_shared<std::size_t>(0);
  auto written = std::make_shared<std::string>();
  ServerIo io;
  io.read = [bytes, at](char* out, std::size_t room) -> ssize_t {
    std::size_t count = std::min<std::size_t>({room, 64, bytes->size() - *at});
    bytes->copy(out, count, *at);
    *at += count;
    return static_cast<ssize_t>(count);
  };
  io.write = [written](std::string_view sent) {
    written->append(sent);
    return true;
  };
  ServerSettings settings;
  settings.debounce = std::chrono::milliseconds(0);
  // Now and then nothing fails, so that what follows the reading is fuzzed too.
  long failures = in.ConsumeIntegralInRange(0, 3) == 0 ? 0 : 1;
  arm_allocation_failure(AllocationFailure{0, true, in.ConsumeIntegralInRange(0, 400), failures});
  std::error_code reader_error;
  int status = serve(std::move(io), settings, reader_error);
  disarm_allocation_failure();
  fuzz_check(status == 0 || status == 1);
  checked_frames(*written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  FuzzedDataProvider in(data + 1, size - 1);
  if (data[0] & 1) {
    fuzz_reading_thread(in);
  } else {
    fuzz_session(in);
  }
  return 0;
}
