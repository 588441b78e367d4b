// Tests of the language server when storage runs out: every allocation of a scripted session in
// turn fails, alone with the storage reserve and three in a row without it, in the test build
// of the program; and the edits of a document that cannot be finished leave it as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/child_process.h"
#include "support/failing_allocation.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kMemoryError = "Memory error...aborting\n";
const std::string kMemoryExhausted = "tessavor: memory exhausted\n";
const std::string kNoReadingThread =
    "tessavor: the language server's reading thread cannot be started: ";
const json kRequestFailed = {{"code", -32803}, {"message", "out of memory"}};

std::string frame(const json& message) {
  std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

json at(int line, int character) {
  return {{"textDocument", {{"uri", "untitled:A"}}},
          {"position", {{"line", line}, {"character", character}}}};
}

std::string request(int id, const std::string& method, const json& params) {
  return frame({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::string notification(const std::string& method, const json& params) {
  return frame({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

std::string opening() {
  return request(1, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}}) +
         notification("initialized", json::object()) +
         notification("textDocument/didOpen",
                      {{"textDocument",
                        {{"uri", "untitled:A"},
                         {"languageId", "tessavor"},
                         {"version", 1},
                         {"text", "LABEL A\r\nJUMP A\r\nCALL P\r\n$V = 1\r\n"}}}});
}

std::string closing(int id) {
  return request(id, "shutdown", nullptr) + notification("exit", nullptr);
}

// A scripted session and the number of its requests, numbered from 1.
struct Script {
  std::string input;
  int requests = 0;
};

// A second document, and the quick fixes of its warning.
std::string code_actions(int id) {
  json range = {{"start", {{"line", 0}, {"character", 5}}},
                {"end", {{"line", 0}, {"character", 7}}}};
  json diagnostic = {
      {"range", range}, {"code", "TSV102"}, {"message", "JUMP NO: no LABEL declares NO"}};
  return notification("textDocument/didOpen", {{"textDocument",
                                                {{"uri", "untitled:B"},
                                                 {"languageId", "tessavor"},
                                                 {"version", 1},
                                                 {"text", "JUMP NO\r\n"}}}}) +
         request(id, "textDocument/codeAction",
                 {{"textDocument", {{"uri", "untitled:B"}}},
                  {"range", range},
                  {"context", {{"diagnostics", json::array({diagnostic})}}}});
}

// A program of two files in `folder`, one open: its diagnostics, references, call hierarchy,
// code lenses and a rename across both, from request `id` on. Returns the requests' count.
int program_requests(std::string& input, int id, const TempDir& folder) {
  write_file(folder.file("tessavor.decl"), "project\n");
  write_file(folder.file("B.PRJ"), "PROCEDURE S\r\n");
  std::string a = uri_of_path(folder.file("A.PRJ"));
  json document = {{"uri", a}};
  auto at_call = [&](json params) {
    params["textDocument"] = document;
    params["position"] = {{"line", 0}, {"character", 6}};
    return params;
  };
  json item = {
      {"name", "S"},
      {"kind", 12},
      {"uri", uri_of_path(folder.file("B.PRJ"))},
      {"range",
       {{"start", {{"line", 0}, {"character", 10}}}, {"end", {{"line", 0}, {"character", 11}}}}},
      {"data", {{"kind", "procedure"}, {"path", folder.file("B.PRJ")}, {"name", "S"}}}};
  json top = item;
  top["data"] = {{"kind", "top level"}, {"path", folder.file("A.PRJ")}, {"name", ""}};
  input +=
      notification(
          "textDocument/didOpen",
          {{"textDocument",
            {{"uri", a}, {"languageId", "tessavor"}, {"version", 1}, {"text", "CALL S\r\n"}}}}) +
      request(id, "textDocument/diagnostic", {{"textDocument", document}}) +
      request(id + 1, "textDocument/references",
              at_call({{"context", {{"includeDeclaration", true}}}})) +
      request(id + 2, "textDocument/prepareCallHierarchy", at_call(json::object())) +
      request(id + 3, "callHierarchy/incomingCalls", {{"item", item}}) +
      request(id + 4, "callHierarchy/outgoingCalls", {{"item", top}}) +
      request(id + 5, "textDocument/codeLens", {{"textDocument", document}}) +
      request(id + 6, "textDocument/rename", at_call({{"newName", "T"}}));
  return 7;
}

// A session of every kind of message the server answers or acts on, with a program in
// `folder`.
Script whole_session(const TempDir& folder) {
  json references = at(1, 6);
  references["context"] = {{"includeDeclaration", true}};
  json rename = at(0, 7);
  rename["newName"] = "B";
  Script script = {
      opening() +
          notification("textDocument/didChange",
                       {{"textDocument", {{"uri", "untitled:A"}, {"version", 2}}},
                        {"contentChanges",
                         {{{"range",
                            {{"start", {{"line", 3}, {"character", 0}}},
                             {"end", {{"line", 3}, {"character", 0}}}}},
                           {"text", "PROCEDURE P\r\n"}}}}}) +
          request(2, "textDocument/hover", at(1, 5)) +
          request(3, "textDocument/completion", at(4, 1)) +
          request(4, "textDocument/definition", at(1, 6)) +
          request(5, "textDocument/references", references) +
          request(6, "textDocument/rename", rename) +
          request(7, "textDocument/semanticTokens/full",
                  {{"textDocument", {{"uri", "untitled:A"}}}}) +
          request(8, "textDocument/diagnostic", {{"textDocument", {{"uri", "untitled:A"}}}}) +
          request(9, "textDocument/documentSymbol", {{"textDocument", {{"uri", "untitled:A"}}}}) +
          code_actions(10),
      10};
  script.requests += program_requests(script.input, 11, folder);
  script.input += closing(script.requests + 1);
  ++script.requests;
  return script;
}

// A shorter one: the opening, two requests that build arrays of JSON values, and the end.
Script short_session() {
  return {opening() + request(2, "textDocument/hover", at(1, 5)) +
              request(3, "textDocument/semanticTokens/full",
                      {{"textDocument", {{"uri", "untitled:A"}}}}) +
              closing(4),
          4};
}

// Whether the stack that the test build of the program wrote when it terminated runs through
// nlohmann-json's basic_json destructor, which allocates a stack for the values it holds and so
// ends the program when that allocation fails (the library's issue 5135): no caller can catch
// that. Where its frames are inlined, their names are asked of addr2line.
bool terminated_in_json_destructor(const std::string& errors) {
  std::size_t stack = errors.find(kTerminatedOnStack);
  if (stack == std::string::npos) return false;
  if (errors.find("10json_value7destroyE", stack) != std::string::npos) return true;  // named
  const std::string program = TESSAVOR_FAILING_ALLOCATION_BINARY;
  std::string command = "addr2line -C -f -i -e '" + program + "'";
  const std::string unnamed = program + "(+";
  for (std::size_t at = errors.find(unnamed, stack); at != std::string::npos;
       at = errors.find(unnamed, at + 1)) {
    std::size_t begin = at + unnamed.size();
    command += " " + errors.substr(begin, errors.find(')', begin) - begin);
  }
  std::FILE* names = ::popen(command.c_str(), "r");
  if (names == nullptr) return false;
  std::string text;
  char buffer[4096];
  for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, names)) > 0;) {
    text.append(buffer, count);
  }
  ::pclose(names);
  return contains(text, "::json_value::destroy(");
}

// How a pass of the session test fails the program's allocations.
struct FailureRun {
  long in_a_row = 1;              // the Nth allocation fails, and this many less one after it
  bool reserve_held_off = false;  // the server holds no storage reserve
};

// Runs the test build of the program as a server on `input`, with its `nth` allocation failing
// as `run` says and its log in `log`.
ChildResult serve_failing_at(long nth, const FailureRun& run, const std::string& input,
                             const std::string& log) {
  ChildOptions options = in_directory(".", input);
  options.program = TESSAVOR_FAILING_ALLOCATION_BINARY;
  std::string value = std::to_string(nth);
  std::string in_a_row = std::to_string(run.in_a_row);
  bool held_off = run.reserve_held_off;
  options.before_exec = [value, in_a_row, held_off] {
    ::setenv(kFailingAllocationVariable, value.c_str(), 1);
    ::setenv(kFailingAllocationRunVariable, in_a_row.c_str(), 1);
    if (held_off) ::setenv(kNoStorageReserveVariable, "1", 1);
  };
  return run_child({"--lsp", "--log", log}, options);
}

// The responses among `messages`, by id; an id answered twice is a test failure.
std::map<json, json> responses_of(const std::vector<json>& messages) {
  std::map<json, json> responses;
  for (const json& message : messages) {
    if (message.contains("method")) continue;  // diagnostics published, and nothing else
    if (!responses.emplace(message["id"], message).second) {
      ADD_FAILURE() << "answered twice: " << message.dump();
    }
  }
  return responses;
}

// Whether a message that changes what later requests are answered was lost: a notification not
// applied, a message dropped, or an initialize that failed.
bool lost_a_message(const std::string& log, const std::map<json, json>& responses) {
  auto initialize = responses.find(1);
  if (initialize != responses.end() && initialize->second.contains("error")) return true;
  for (const char* lost :
       {"initialize: out of memory", "textDocument/didOpen: out of memory",
        "textDocument/didChange: out of memory", "a message was dropped: out of memory",
        "a message could not be handled: out of memory"}) {
    if (contains(log, lost)) return true;
  }
  return false;
}

const std::string kReserveSpent = "storage ran short; the reserve was spent";
const std::string kNotAnswered = "a request could not be answered: out of memory";

// What the runs of a pass came to.
struct Outcomes {
  long points = 0;  // allocations of the session, each the first to fail in one run
  int answered_out_of_memory = 0;
  int cannot_start = 0;
  int ended_early = 0;
  int reserve_spent = 0;  // runs whose log tells of the reserve spent and taken again
  int in_json_destructor = 0;
};

// Checks one run of the server: it never crashes, nor aborts but inside nlohmann-json's
// destructor when no reserve can help. It answers a request that ran out of storage with
// RequestFailed "out of memory" and goes on; it ends with status 1 and a log line of what ran
// out when it can read no further or lost its initialize or shutdown, and with status 2 and a
// message when it cannot begin to serve. Every other answer is the one of a run without faults.
void check_run(const ChildResult& run, const std::string& logged, const FailureRun& failure,
               std::map<json, json>& expected, Outcomes& outcomes) {
  if (contains(logged, kReserveSpent)) ++outcomes.reserve_spent;
  if (failure.reserve_held_off && run.signal == SIGABRT &&
      terminated_in_json_destructor(run.errors)) {
    ++outcomes.in_json_destructor;
    return;
  }
  ASSERT_EQ(run.signal, 0) << run.errors << logged;
  // Before the command line is read, the memory message is a report run's.
  if (run.status == 1 && run.raw_output == kMemoryError) return;
  if (run.status == 2) {
    ++outcomes.cannot_start;
    EXPECT_TRUE(run.errors == kMemoryExhausted || run.errors.rfind(kNoReadingThread, 0) == 0)
        << run.errors;
    EXPECT_EQ(run.raw_output, "");
    return;
  }
  std::map<json, json> responses = responses_of(parse_frames(run.raw_output));
  bool lost = lost_a_message(logged, responses);
  if (run.status == 1) {
    ++outcomes.ended_early;
    EXPECT_TRUE(contains(logged, ": out of memory\n")) << logged;
  } else {
    ASSERT_EQ(run.status, 0) << run.errors << logged;
    // Every request is answered: one whose message was dropped, with a null id; one whose
    // answer could not be put together, in the log only.
    for (const auto& [id, response] : expected) {
      EXPECT_TRUE(responses.count(id) != 0 || responses.count(nullptr) != 0 ||
                  contains(logged, kNotAnswered))
          << id << logged;
    }
  }
  for (const auto& [id, response] : responses) {
    SCOPED_TRACE(response.dump());
    if (response.contains("error") && response["error"] == kRequestFailed) {
      ++outcomes.answered_out_of_memory;
    } else if (id.is_null() || !lost) {
      EXPECT_EQ(response, expected[id]) << logged;
    }
  }
}

// Runs `script` once without faults, then once for each allocation of the process from its
// first on, that allocation failing as `failure` says, and checks each run.
void fail_each_allocation(const Script& script, const FailureRun& failure, Outcomes& outcomes) {
  TempDir dir;
  const std::string log = dir.file("server.log");
  ChildResult reference = serve_failing_at(0, failure, script.input, log);
  ASSERT_EQ(reference.status, 0) << reference.errors;
  std::map<json, json> expected = responses_of(parse_frames(reference.raw_output));
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(script.requests));
  for (const auto& [id, response] : expected) {
    ASSERT_TRUE(response.contains("result")) << response.dump();
  }
  for (long nth = 1;; ++nth) {
    SCOPED_TRACE(testing::Message() << "allocation " << nth);
    write_file(log, "");
    ChildResult run = serve_failing_at(nth, failure, script.input, log);
    if (contains(run.errors, kNoAllocationFailed)) break;
    ++outcomes.points;
    check_run(run, read_file(log), failure, expected, outcomes);
    if (testing::Test::HasFailure() || nth == 20'000) break;  // the first one that shows a fault
  }
  std::printf(
      "%ld allocation points of the session tried: %d requests answered out of memory, %d starts "
      "refused, %d sessions ended early, %d with the reserve spent, %d aborts in nlohmann-json's "
      "destructor\n",
      outcomes.points, outcomes.answered_out_of_memory, outcomes.cannot_start, outcomes.ended_early,
      outcomes.reserve_spent, outcomes.in_json_destructor);
}

// Each allocation of the whole session fails alone. Once the server serves, its reserve gives
// the storage that was missing: every answer is the real one, even where the failure came in a
// destructor, and the log tells of the reserve taken again. Before that, a start is refused.
TEST(ServerAllocationFaults, AnySingleAllocationOfASessionFails) {
  Outcomes outcomes;
  TempDir folder;
  fail_each_allocation(whole_session(folder), FailureRun{}, outcomes);
  EXPECT_EQ(outcomes.answered_out_of_memory, 0);
  EXPECT_GT(outcomes.reserve_spent, 0);
  EXPECT_GT(outcomes.cannot_start, 0);
}

// Without the reserve, three allocations in a row fail, so that the paths that answer "out of
// memory" and those that fail while answering it are taken. Where one of them comes inside
// nlohmann-json's basic_json destructor, which allocates a stack and cannot let std::bad_alloc
// out, the program aborts: that is the library's limit when no storage at all can be had, and
// those aborts are counted apart.
TEST(ServerAllocationFaults, AllocationsInARowFailWithoutTheReserve) {
  Outcomes outcomes;
  fail_each_allocation(short_session(), FailureRun{3, true}, outcomes);
  EXPECT_GT(outcomes.answered_out_of_memory, 0);
  EXPECT_EQ(outcomes.reserve_spent, 0);
  EXPECT_GT(outcomes.cannot_start, 0);
}

// The server's own document edits, each with one allocation failing in turn: the document is
// then as it was before the notification or as it is after, its line index that of its text.
TEST(ServerAllocationFaults, AnEditThatRunsOutOfStorageLeavesTheDocumentAsItWas) {
  const std::string kBefore = "LABEL A\r\nJUMP A\r\n";
  struct Case {
    const char* what;
    const char* method;
    json params;
    std::string after;
  } cases[] = {
      {"the opening of a document open already",
       "textDocument/didOpen",
       {{"textDocument",
         {{"uri", "untitled:A"}, {"languageId", "tessavor"}, {"version", 2}, {"text", "X\nY\nZ"}}}},
       "X\nY\nZ"},
      {"two edits in one change",
       "textDocument/didChange",
       {{"textDocument", {{"uri", "untitled:A"}, {"version", 2}}},
        {"contentChanges",
         {{{"range",
            {{"start", {{"line", 0}, {"character", 6}}}, {"end", {{"line", 0}, {"character", 7}}}}},
           {"text", "B\r\nLABEL C"}},
          {{"range",
            {{"start", {{"line", 2}, {"character", 5}}}, {"end", {{"line", 2}, {"character", 6}}}}},
           {"text", "B"}}}}},
       "LABEL B\r\nLABEL C\r\nJUMP B\r\n"},
      {"one edit, as typing sends",
       "textDocument/didChange",
       {{"textDocument", {{"uri", "untitled:A"}, {"version", 2}}},
        {"contentChanges",
         {{{"range",
            {{"start", {{"line", 0}, {"character", 7}}}, {"end", {{"line", 1}, {"character", 0}}}}},
           {"text", "\nLABEL B\r"}}}}},
       "LABEL A\nLABEL B\rJUMP A\r\n"},
      {"a whole new text",
       "textDocument/didChange",
       {{"textDocument", {{"uri", "untitled:A"}, {"version", 2}}},
        {"contentChanges", {{{"text", "JUMP Q\nJUMP R\n"}}}}},
       "JUMP Q\nJUMP R\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool applied = false;
    for (long nth = 0; !applied && nth < 10'000; ++nth) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth + 1);
      TestSession test;
      test.initialize();
      test.open("untitled:A", kBefore);
      const json message = {{"jsonrpc", "2.0"}, {"method", c.method}, {"params", c.params}};
      arm_allocation_failure(AllocationFailure{0, false, nth, 1});
      try {
        handle_message(test.session, message);
      } catch (const std::bad_alloc&) {  // the server's loop catches what dispatch lets by
      }
      applied = disarm_allocation_failure() == 0;
      const Document& document = test.session.documents.at("untitled:A");
      if (document.text == kBefore) {
        EXPECT_EQ(document.version, 1);
      } else {
        EXPECT_EQ(document.text, c.after);
        EXPECT_EQ(document.version, 2);
      }
      EXPECT_EQ(document.lines.starts, index_lines(document.text).starts);
      if (applied) {
        EXPECT_EQ(document.text, c.after);
      }
      if (HasFailure()) break;
    }
    EXPECT_TRUE(applied);
  }
}

}  // namespace
