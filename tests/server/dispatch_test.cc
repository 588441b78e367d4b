// Tests of the dispatch and the life cycle: what a request gets before initialize, after
// shutdown, for an unknown method or for params of the wrong type, and the exit status.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/protocol.h"
#include "server/server_harness.h"

namespace {

using nlohmann::json;

// Gives 0 for a response that has no error member, so an unexpected success shows up as a plain
// mismatch with the expected code. The contains check must come first: operator[] on a const json
// must not be used with a key that is absent.
int error_of(const json& response) {
  return response.contains("error") ? response["error"]["code"].get<int>() : 0;
}

// One session goes through all the stages, so the order of the steps is part of the test. The same
// hover request is sent before initialize and after shutdown and must fail with a different code
// each time: kServerNotInitialized, then kInvalidRequest.
TEST(Dispatch, FollowsTheLifeCycle) {
  TestSession client;
  EXPECT_EQ(error_of(client.request("textDocument/hover", json::object())),
            error_code::kServerNotInitialized);
  // A notification carries no id and gets no answer, so the session's documents are the place to
  // see whether it took effect.
  client.notify("textDocument/didOpen",
                {{"textDocument", {{"uri", "file:///a.prj"}, {"text", "x"}}}});
  EXPECT_TRUE(client.session.documents.empty());  // dropped before initialize
  // The client offers no position encodings here, which leaves the protocol's default, utf-16.
  json initialized = client.request("initialize", {{"capabilities", json::object()}});
  EXPECT_EQ(initialized["result"]["capabilities"]["positionEncoding"], "utf-16");
  EXPECT_EQ(initialized["result"]["serverInfo"]["name"], "tessavor");
  // A second initialize is refused even though its params are the ones that were just accepted.
  EXPECT_EQ(error_of(client.request("initialize", {{"capabilities", json::object()}})),
            error_code::kInvalidRequest);
  EXPECT_EQ(error_of(client.request("no/suchMethod", json::object())), error_code::kMethodNotFound);
  client.notify("no/suchNotification", json::object());
  client.notify("$/somethingElse", json::object());
  EXPECT_TRUE(client.take_sent().empty());  // unknown notifications are ignored
  json shutdown = client.request("shutdown", nullptr);
  // Checked before the value is read: operator[] on a json that is not const inserts a null for a
  // missing key, so the is_null check alone would also pass on an error response.
  EXPECT_TRUE(shutdown.contains("result"));
  EXPECT_TRUE(shutdown["result"].is_null());
  EXPECT_EQ(error_of(client.request("textDocument/hover", json::object())),
            error_code::kInvalidRequest);
  // Status 0 depends on the shutdown above; the next test sends exit without it and gets 1.
  client.notify("exit", nullptr);
  EXPECT_EQ(client.session.stage, Stage::exited);
  EXPECT_EQ(client.session.exit_status, 0);
}

TEST(Dispatch, ExitWithoutShutdownEndsWithStatusOne) {
  TestSession client;
  client.initialize();
  client.notify("exit", nullptr);
  EXPECT_EQ(client.session.stage, Stage::exited);
  EXPECT_EQ(client.session.exit_status, 1);
}

// The messages go straight to handle_message because the envelope itself is under test. Whether an
// answer is due depends on more than the fault: a method of 7 is answered with kInvalidRequest
// when there is an id and with silence when there is none, and a message with a result and no
// method is silent despite its id.
TEST(Dispatch, RefusesMessagesThatAreNoRequests) {
  struct Case {
    json message;
    int code;  // 0 when nothing is sent back
  } cases[] = {
      {json::array({1, 2}), error_code::kInvalidRequest},
      {{{"jsonrpc", "2.0"}, {"id", 1}}, error_code::kInvalidRequest},
      {{{"jsonrpc", "2.0"}, {"id", 1}, {"method", 7}}, error_code::kInvalidRequest},
      {{{"jsonrpc", "1.0"}, {"id", 1}, {"method", "shutdown"}}, error_code::kInvalidRequest},
      {{{"jsonrpc", "2.0"}, {"id", json::object()}, {"method", "shutdown"}},
       error_code::kInvalidRequest},
      {{{"jsonrpc", "2.0"}, {"id", 5}, {"result", nullptr}}, 0},  // a response: taken quietly
      {{{"jsonrpc", "2.0"}, {"method", 7}}, 0},                   // a broken notification
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.dump());
    // Each case gets its own session, already initialized, so a refusal cannot come from the life
    // cycle or from an earlier case.
    TestSession client;
    client.initialize();
    handle_message(client.session, c.message);
    std::vector<json> sent = client.take_sent();
    if (c.code == 0) {
      EXPECT_TRUE(sent.empty());
      continue;
    }
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["error"]["code"], c.code);
  }
}

// With no usable id to echo, the error must still go out, under a null id. Even an explicit null
// and the fraction 1.5 count as unusable. Three of the messages name shutdown, so the stage
// checked at the end tells whether a refused message was carried out all the same.
TEST(Dispatch, AnIdNeitherIntegerNorStringIsAnsweredWithNull) {
  const json cases[] = {
      {{"jsonrpc", "2.0"}, {"id", json::array({1})}},
      {{"jsonrpc", "2.0"}, {"id", {{"a", 1}}}, {"method", "shutdown"}},
      {{"jsonrpc", "2.0"}, {"id", 1.5}, {"method", "shutdown"}},
      {{"jsonrpc", "2.0"}, {"id", nullptr}, {"method", "shutdown"}},
  };
  for (const json& message : cases) {
    SCOPED_TRACE(message.dump());
    TestSession client;
    client.initialize();
    handle_message(client.session, message);
    std::vector<json> sent = client.take_sent();
    ASSERT_EQ(sent.size(), 1u);
    // at() throws when the key is missing, whereas operator[] would insert a null and let a reply
    // without any id pass.
    EXPECT_EQ(sent[0].at("id"), nullptr);
    EXPECT_EQ(sent[0]["error"]["code"], error_code::kInvalidRequest);
    EXPECT_EQ(client.session.stage, Stage::running);  // nothing was shut down
  }
}

// The message must name the full path of the offending member. An absent member "is missing", but
// one that is present with null, like query, has the wrong type. A line of "1" and a line of -1
// get the same text, since neither is an unsigned integer.
TEST(Dispatch, ParamsOfTheWrongTypeAreInvalidParams) {
  const json document = {{"uri", "file:///a.prj"}};
  struct Case {
    const char* method;
    json params;
    const char* message;
  } cases[] = {
      {"textDocument/hover",
       {{"textDocument", document}, {"position", {{"line", "1"}, {"character", 0}}}},
       "params.position.line must be an unsigned integer"},
      {"textDocument/hover",
       {{"textDocument", document}, {"position", {{"line", -1}, {"character", 0}}}},
       "params.position.line must be an unsigned integer"},
      {"textDocument/definition", {{"textDocument", document}}, "params.position is missing"},
      {"textDocument/references", {{"textDocument", 3}}, "params.textDocument must be an object"},
      {"textDocument/references",
       {{"textDocument", document},
        {"position", {{"line", 0}, {"character", 0}}},
        {"context", {{"includeDeclaration", "yes"}}}},
       "params.context.includeDeclaration must be a boolean"},
      {"textDocument/rename",
       {{"textDocument", document}, {"position", {{"line", 0}, {"character", 0}}}, {"newName", 5}},
       "params.newName must be a string"},
      {"workspace/symbol", {{"query", nullptr}}, "params.query must be a string"},
      {"textDocument/documentSymbol", json::array(), "params must be an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.params.dump());
    TestSession client;
    client.initialize();
    // The document the params name is open, so the failure cannot be the one for a document that
    // is not open.
    client.open("file:///a.prj", "LABEL A\n");
    json response = client.request(c.method, c.params);
    EXPECT_EQ(error_of(response), error_code::kInvalidParams);
    EXPECT_EQ(response["error"]["message"], c.message);
  }
}

// The params are well formed here, so the code is kRequestFailed and not kInvalidParams.
TEST(Dispatch, ARequestOnADocumentNotOpenFails) {
  TestSession client;
  client.initialize();
  json response =
      client.request("textDocument/hover", {{"textDocument", {{"uri", "file:///b.prj"}}},
                                            {"position", {{"line", 0}, {"character", 0}}}});
  EXPECT_EQ(error_of(response), error_code::kRequestFailed);
  EXPECT_EQ(response["error"]["message"], "the document file:///b.prj is not open");
}

// The client's order does not decide: utf-8 wins from second place, and utf-32 in first place is
// passed over for utf-16.
TEST(Dispatch, PrefersUtf8PositionsWhenOffered) {
  struct Case {
    std::vector<std::string> offered;
    const char* chosen;
  } cases[] = {
      {{"utf-16", "utf-8"}, "utf-8"},
      {{"utf-32", "utf-16"}, "utf-16"},
      {{}, "utf-16"},
  };
  for (const Case& c : cases) {
    TestSession client;
    // Starts as an object and not as null, so the case that offers nothing still sends valid
    // capabilities, with the general member left out altogether.
    json capabilities = json::object();
    if (!c.offered.empty()) capabilities["general"]["positionEncodings"] = c.offered;
    json response = client.request("initialize", {{"capabilities", capabilities}});
    EXPECT_EQ(response["result"]["capabilities"]["positionEncoding"], c.chosen);
  }
}

TEST(Dispatch, ACancelledRequestIsNotAnswered) {
  TestSession client;
  client.initialize();
  client.open("file:///a.prj", "LABEL A\n");
  // The hook gets the id as JSON text, so the string id slow arrives with its quotes. That keeps a
  // string id "1" apart from the number 1.
  client.session.hooks.cancelled = [](const std::string& id) { return id == "\"slow\""; };
  handle_message(client.session, {{"jsonrpc", "2.0"},
                                  {"id", "slow"},
                                  {"method", "textDocument/documentSymbol"},
                                  {"params", {{"textDocument", {{"uri", "file:///a.prj"}}}}}});
  std::vector<json> sent = client.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["id"], "slow");
  // The symbols are withheld, but a reply still goes out under the request's id: the error
  // kRequestCancelled.
  EXPECT_EQ(sent[0]["error"]["code"], error_code::kRequestCancelled);
}

// An analysis that a newer change overtakes gives up, and the request learns why.
TEST(Dispatch, AnAnswerOvertakenByAChangeIsContentModified) {
  TestSession client;
  client.initialize();
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "JUMP A\n";
  client.open("file:///a.prj", text);
  client.take_sent();
  // Set only once the document is open. It reports a newer change from the first question on, so
  // no real didChange has to be timed against the analysis.
  client.session.hooks.superseded = [](const std::string& uri) { return uri == "file:///a.prj"; };
  json response =
      client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", "file:///a.prj"}}}});
  EXPECT_EQ(error_of(response), error_code::kContentModified);
}

// A request's own params are refused before its document is analysed: an analysis that a change
// overtakes does not hide what the client sent wrong.
TEST(Dispatch, ParamsAreRefusedBeforeTheAnalysis) {
  const json document = {{"uri", "file:///a.prj"}};
  const json position = {{"line", 0}, {"character", 1}};
  // The cases pair up by method: the first two have one wrong param, the last two are the same
  // requests with that param valid. The valid ones prove that the analysis really is overtaken,
  // and so that the refusals came before it.
  struct Case {
    const char* method;
    json params;
    int code;
    const char* message;
  } cases[] = {
      {"textDocument/references",
       {{"textDocument", document},
        {"position", position},
        {"context", {{"includeDeclaration", 1}}}},
       error_code::kInvalidParams,
       "params.context.includeDeclaration must be a boolean"},
      {"textDocument/rename",
       {{"textDocument", document}, {"position", position}, {"newName", nullptr}},
       error_code::kInvalidParams,
       "params.newName must be a string"},
      {"textDocument/references",
       {{"textDocument", document},
        {"position", position},
        {"context", {{"includeDeclaration", true}}}},
       error_code::kContentModified,
       "the document changed meanwhile"},
      {"textDocument/rename",
       {{"textDocument", document}, {"position", position}, {"newName", "B"}},
       error_code::kContentModified,
       "the document changed meanwhile"},
  };
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "JUMP A\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.params.dump());
    TestSession client;
    client.initialize();
    client.open("file:///a.prj", text);
    client.take_sent();
    // Set for the wrong params too. Without it they would give kInvalidParams whether they were
    // checked before or after the analysis, and the order would go untested.
    client.session.hooks.superseded = [](const std::string& uri) { return uri == "file:///a.prj"; };
    json response = client.request(c.method, c.params);
    EXPECT_EQ(error_of(response), c.code);
    EXPECT_EQ(response["error"]["message"], c.message);
  }
}

}  // namespace
