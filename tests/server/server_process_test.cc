// Tests of the whole server: the real program on standard input and output, from the first
// initialize to exit, and the two threads of the loop in this process.
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#ifndef _WIN32
#include <sys/resource.h>
#endif
#include <nlohmann/json.hpp>

#include "server/server_harness.h"
#include "server/server_loop.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// The header counts the bytes of the UTF-8 body, which is what size() gives, not its characters.
std::string frame(const json& message) {
  std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string request(int id, const std::string& method, const json& params) {
  return frame({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::string notification(const std::string& method, const json& params) {
  return frame({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
}

const json kDocument = {{"uri", "untitled:A"}};

// Takes id 1, so the tests number their own requests from 2. In the opened text the A of LABEL A
// is at 0:6 to 0:7 and the A of JUMP A at 1:5 to 1:6; the positions in the tests below rest on
// this.
std::string opening() {
  return request(1, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}}) +
         notification("initialized", json::object()) +
         notification("textDocument/didOpen", {{"textDocument",
                                                {{"uri", "untitled:A"},
                                                 {"languageId", "tessavor"},
                                                 {"version", 1},
                                                 {"text", "LABEL A\r\nJUMP A\r\n"}}}});
}

// The response to request `id` among `messages`.
json response_to(const std::vector<json>& messages, int id) {
  for (const json& message : messages) {
    // The method check passes over requests of the server, whose ids are counted apart from the
    // client's.
    if (message.contains("id") && message["id"] == id && !message.contains("method"))
      return message;
  }
  return nullptr;
}

TEST(ServerProcess, ServesASessionOnItsStandardStreams) {
  std::string input =
      opening() +
      request(2, "textDocument/definition",
              {{"textDocument", kDocument}, {"position", {{"line", 1}, {"character", 5}}}}) +
      request(3, "shutdown", nullptr) + notification("exit", nullptr);
  ChildResult result = run_child({"--lsp"}, in_directory(".", input));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");  // no log unless asked for
  std::vector<json> messages =
      parse_frames(result.raw_output);  // nothing but frames, byte for byte
  EXPECT_EQ(response_to(messages, 2)["result"],
            json({{"uri", "untitled:A"}, {"range", range(0, 6, 0, 7)}}));
  // The result of shutdown is null, and reading a missing member with [] gives null too; contains
  // tells a real answer from an error or from none.
  EXPECT_TRUE(response_to(messages, 3).contains("result"));
}

TEST(ServerProcess, EndsWithStatusOneWithoutShutdown) {
  // Each input leaves out the shutdown and ends in another way. The last promises 500 bytes and
  // gives 10, so the server meets the end of the input inside a body and must not wait for the
  // rest.
  struct Case {
    const char* what;
    std::string input;
  } cases[] = {
      {"exit", opening() + notification("exit", nullptr)},
      {"the end of the input", opening()},
      {"a message cut short", opening() + "Content-Length: 500\r\n\r\n{\"jsonrpc\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChildResult result = run_child({"--lsp"}, in_directory(".", c.input));
    EXPECT_EQ(result.status, 1);
  }
  ChildResult after_shutdown =
      run_child({"--lsp"}, in_directory(".", opening() + request(2, "shutdown", nullptr)));
  EXPECT_EQ(after_shutdown.status, 0);  // the input ended after a shutdown
}

TEST(ServerProcess, AnswersBadInputAndGoesOn) {
  TempDir folder;
  std::string log = folder.file("server.log");
  // The body that is not JSON is exactly the 7 bytes its header declares, so the framing holds and
  // only the parse fails. The header after it has no usable length, and the server must find the
  // next frame by itself. Request 2 is well framed JSON with parameters of the wrong type, and
  // request 3 is valid but points outside the text.
  std::string input =
      opening() + "Content-Length: 7\r\n\r\n{\"id\":1" +  // no JSON
      "Content-Length: x\r\n\r\n" +                       // a bad header
      request(2, "textDocument/hover",
              {{"textDocument", kDocument}, {"position", {{"line", "one"}}}}) +
      request(3, "textDocument/hover",
              {{"textDocument", kDocument}, {"position", {{"line", 900}, {"character", 900}}}}) +
      request(4, "shutdown", nullptr) + notification("exit", nullptr);
  ChildResult result = run_child({"--lsp", "--log", log}, in_directory(".", input));
  EXPECT_EQ(result.status, 0);
  std::vector<json> messages = parse_frames(result.raw_output);
  bool parse_error = false;
  for (const json& message : messages) {
    // JSON-RPC answers a message it cannot parse with code -32700 and a null id, as no id could be
    // read from it.
    parse_error = parse_error || (message["id"].is_null() && message["error"]["code"] == -32700);
  }
  EXPECT_TRUE(parse_error);
  // -32602 is JSON-RPC's code for invalid parameters; the message itself parsed, so the answer
  // carries the id 2.
  EXPECT_EQ(response_to(messages, 2)["error"]["code"], -32602);
  EXPECT_TRUE(response_to(messages, 3)["result"].is_null());  // past the end: nothing there
  std::string logged = read_file(log);
  std::erase(logged, '\r');  // a text file: on Windows its lines end in CR LF
  EXPECT_NE(logged.find("tessavor: a message that is not JSON\n"), std::string::npos) << logged;
  EXPECT_NE(logged.find("tessavor: a Content-Length that is not a number of bytes\n"),
            std::string::npos)
      << logged;
  EXPECT_NE(logged.find("tessavor: textDocument/hover 3: "), std::string::npos) << logged;
}

TEST(ServerProcess, SurvivesMessagesNestedWithoutEnd) {
  // The nesting is far past the bound of 512 that the refusal names, and the brackets are
  // balanced, so depth is the only thing wrong with the JSON. The cases put it in the id of a
  // request, in the id of a message without a method, and in the parameters.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const std::string cases[] = {
      "{\"jsonrpc\":\"2.0\",\"id\":" + deep + ",\"method\":\"shutdown\"}",
      "{\"jsonrpc\":\"2.0\",\"id\":" + deep + "}",
      "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"shutdown\",\"params\":" + deep + "}",
  };
  for (const std::string& body : cases) {
    // Each body is over 200,000 bytes long; its last 30 are enough to tell the cases apart in a
    // failure.
    SCOPED_TRACE(body.substr(body.size() - 30));
    std::string input = opening() + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                        body + request(2, "shutdown", nullptr) + notification("exit", nullptr);
    ChildResult result = run_child({"--lsp"}, in_directory(".", input));
    // Recursion as deep as the input could exhaust the stack and end the child by a signal, so the
    // signal is checked apart from the status.
    EXPECT_EQ(result.signal, 0);
    EXPECT_EQ(result.status, 0);
    std::vector<json> messages = parse_frames(result.raw_output);
    // The reading thread sends the refusal, whenever the other has answered what came before.
    const json refusal = {
        {"jsonrpc", "2.0"},
        {"id", nullptr},
        {"error", {{"code", -32700}, {"message", "a message nested more than 512 deep"}}}};
    // Whole messages are compared, so the code, the text and the null id must all match, and the
    // refusal must come exactly once. Its place among the other answers is left open.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), refusal), 1);
    EXPECT_TRUE(response_to(messages, 2).contains("result"));
  }
}

// A cancellation of a request that is not waiting is forgotten: it cannot cancel a later one.
TEST(ServerProcess, ForgetsCancellationsOfNoWaitingRequest) {
  // The cancellation names id 2 before any request has that id. Were it remembered, the definition
  // request that follows would be answered with an error instead of a range.
  std::string input =
      opening() + notification("$/cancelRequest", {{"id", 2}}) +
      request(2, "textDocument/definition",
              {{"textDocument", kDocument}, {"position", {{"line", 1}, {"character", 5}}}}) +
      request(3, "shutdown", nullptr) + notification("exit", nullptr);
  ChildResult result = run_child({"--lsp"}, in_directory(".", input));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(response_to(parse_frames(result.raw_output), 2)["result"],
            json({{"uri", "untitled:A"}, {"range", range(0, 6, 0, 7)}}));
}

TEST(ServerProcess, RefusesALogItCannotWriteAndOptionsThatClash) {
  TempDir folder;
  ChildResult result =
      run_child({"--lsp", "--log", folder.file("no/such/folder/log")}, in_directory(".", ""));
  EXPECT_EQ(result.status, 2);
  // rfind with position 0 can match only at the very start, so this checks a prefix; the system's
  // own reason follows it and differs between platforms.
  EXPECT_EQ(
      result.errors.rfind("tessavor: " + folder.file("no/such/folder/log") + ": cannot write: ", 0),
      0u)
      << result.errors;
  struct Case {
    std::vector<std::string> arguments;
    const char* errors;
  } cases[] = {
      {{"--log", "x.log"}, "tessavor: --log works with --lsp only (see tessavor --help)\n"},
      {{"--lsp", "--log"}, "tessavor: option '--log' needs a file (see tessavor --help)\n"},
      {{"--lsp", "A.PRJ"},
       "tessavor: --lsp takes no file and no option but --log (see tessavor --help)\n"},
      {{"--lsp", "--check"},
       "tessavor: --lsp takes no file and no option but --log (see tessavor --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.errors);
    // The child runs in the temporary folder, so an x.log made by mistake would land there, where
    // the check after the loop looks for it.
    ChildResult refused = run_child(c.arguments, in_directory(folder.path(), ""));
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.errors, c.errors);
    EXPECT_EQ(refused.output, "");
  }
  EXPECT_FALSE(file_exists(folder.file("x.log")));
}

#if !defined(_WIN32) && !defined(TESSAVOR_SANITIZED)
// A process whose address space has no room for another thread's stack: the server says that
// its reading thread cannot be started and ends with status 2, serving nothing. (The
// sanitizers' runtimes need more address space than this to start at all.)
TEST(ServerProcess, SaysSoWhenItsReadingThreadCannotStart) {
  // The input holds an initialize request, which a working server would answer; the empty output
  // expected below therefore shows that nothing was served.
  ChildOptions options = in_directory(".", opening());
  options.before_exec = [] {
    // Limits outlive exec, so one set just before it binds the server and not the test. These are
    // 12,288,000 bytes: where a thread's stack takes 8 MiB by default, less than 4 MiB would be
    // left for the program and its libraries.
    struct rlimit limit = {12'000 * 1024, 12'000 * 1024};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  ChildResult result = run_child({"--lsp"}, options);
  EXPECT_EQ(result.signal, 0);
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(
      result.errors.rfind("tessavor: the language server's reading thread cannot be started: ", 0),
      0u)
      << result.errors;
  EXPECT_EQ(result.raw_output, "");
}
#endif

// Serves `input` with the loop in this process; the input ends only once `awaited` has been
// written, or after ten seconds. What the server wrote, as messages.
std::vector<json> serve_until(const std::string& input, const std::string& awaited) {
  // Only read uses this offset, so it needs no lock. The output is appended by write and searched
  // by read, which may run on different threads, so both take the mutex.
  std::size_t at = 0;
  std::string output;
  std::mutex mutex;
  std::condition_variable written;
  ServerIo io;
  io.read = [&](char* data, std::size_t size) -> ssize_t {
    // The end of the input would let the loop finish before delayed diagnostics are out, so it is
    // held back until the awaited text is there. The predicate is tested before the first wait, so
    // text already written is not missed. The time limit turns a text that never comes into failed
    // checks instead of a hang.
    if (at == input.size()) {
      std::unique_lock lock(mutex);
      written.wait_for(lock, std::chrono::seconds(10),
                       [&] { return output.find(awaited) != std::string::npos; });
      return 0;
    }
    // Hands out no more than was asked for: an input of 10 bytes read 4 at a time gives 4, 4 and
    // 2, and the call after that meets the end.
    std::size_t count = std::min(size, input.size() - at);
    std::memcpy(data, input.data() + at, count);
    at += count;
    return static_cast<ssize_t>(count);
  };
  io.write = [&](std::string_view bytes) {
    std::lock_guard lock(mutex);
    output.append(bytes);
    written.notify_all();
    return true;
  };
  ServerSettings settings;
  settings.debounce = std::chrono::milliseconds(1);
  std::error_code reader_error;
  // The status is 0 only when a shutdown came before the end of the input, so every input given
  // here must contain one; exit is not needed.
  EXPECT_EQ(serve(io, settings, reader_error), 0);
  return parse_frames(output);
}

// The loop in this process: the reading thread queues, the answering thread publishes the
// diagnostics of a change once the typing pauses.
TEST(ServerLoop, PublishesDiagnosticsAfterAChange) {
  // The change replaces the A of JUMP A with B. That leaves label A with no jump and B with no
  // label, one diagnostic for each.
  std::string input =
      opening() +
      notification("textDocument/didChange",
                   {{"textDocument", {{"uri", "untitled:A"}, {"version", 2}}},
                    {"contentChanges", {{{"range", range(1, 5, 1, 6)}, {"text", "B"}}}}}) +
      request(2, "textDocument/hover",
              {{"textDocument", kDocument}, {"position", {{"line", 1}, {"character", 5}}}}) +
      request(3, "shutdown", nullptr);
  // The awaited text has no space after the colon because the search runs over the bytes as sent,
  // which are compact JSON.
  std::vector<json> messages = serve_until(input, "\"version\":2");
  EXPECT_EQ(response_to(messages, 2)["result"]["contents"]["value"],
            "**B**: label, jumped to but never declared, 1 occurrence\n\non line 2");
  std::vector<json> published;
  for (const json& message : messages) {
    if (message.value("method", "") == "textDocument/publishDiagnostics")
      published.push_back(message);
  }
  ASSERT_FALSE(published.empty());
  // Diagnostics of version 1 may have gone out before the change was read, so only the last
  // publication is judged.
  const json& last = published.back()["params"];
  EXPECT_EQ(last["version"], 2);
  std::vector<std::string> texts;
  for (const json& item : last["diagnostics"]) texts.push_back(item["message"]);
  EXPECT_EQ(texts, (std::vector<std::string>{"LABEL A: no JUMP goes to A",
                                             "JUMP B: no LABEL declares B"}));
}

// Pushed diagnostics answer no request: a request that comes while they are made is answered
// first, and they follow.
TEST(ServerLoop, AnswersARequestBeforeTheDiagnosticsItMeets) {
  std::string text;
  // Every one of the 20,000 lines jumps to a label that does not exist, so making the diagnostics
  // takes long enough for the hover to arrive meanwhile, and there are more of them than the
  // server publishes.
  for (int i = 0; i < 20000; ++i) text += "JUMP NOWHERE\n";
  std::string input =
      request(1, "initialize", {{"processId", nullptr}, {"capabilities", json::object()}}) +
      notification("initialized", json::object()) +
      notification("textDocument/didOpen", {{"textDocument",
                                             {{"uri", "untitled:BIG"},
                                              {"languageId", "tessavor"},
                                              {"version", 1},
                                              {"text", text}}}}) +
      request(2, "textDocument/hover",
              {{"textDocument", {{"uri", "untitled:BIG"}}},
               {"position", {{"line", 1}, {"character", 6}}}}) +
      request(3, "shutdown", nullptr);
  std::vector<json> messages = serve_until(input, "publishDiagnostics");
  // Signed, so that -1 can stand for a message that never came; the assertions after the loop rule
  // that out before either value is used as an index.
  std::ptrdiff_t hover = -1;
  std::ptrdiff_t published = -1;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    // A message without an id yields null here, which does not equal 2.
    if (messages[i].value("id", json()) == 2 && !messages[i].contains("method")) hover = i;
    if (messages[i].value("method", "") == "textDocument/publishDiagnostics") published = i;
  }
  ASSERT_GE(hover, 0);
  ASSERT_GE(published, 0);
  EXPECT_LT(hover, published);
  EXPECT_EQ(messages[hover]["result"]["contents"]["value"].get<std::string>().substr(0, 12),
            "**NOWHERE**:");
  // Of the 20,000 jumps at fault only the default maximum is reported.
  EXPECT_EQ(messages[published]["params"]["diagnostics"].size(), kDefaultMostDiagnostics);
}

}  // namespace
