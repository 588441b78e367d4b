// Tests of the code action requests: the findings of a range when the context names none, the
// document's version in the edit, and the requests that are wrong or name what is not there.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// A session whose client counts in UTF-8 bytes and takes documentChanges and makes files, or
// takes plain changes.
void initialize(TestSession& client, bool document_changes) {
  json capabilities = {{"general", {{"positionEncodings", json::array({"utf-8"})}}}};
  if (document_changes) {
    capabilities["workspace"]["workspaceEdit"] = {{"documentChanges", true},
                                                  {"resourceOperations", json::array({"create"})}};
  }
  client.request("initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
  client.notify("initialized", json::object());
  client.take_sent();
}

// With no diagnostic in the context, the findings on the range are fixed, each action naming the
// diagnostic as it is published; documentChanges name the version of the latest change.
TEST(CodeActions, FixTheFindingsOnTheRangeAtTheDocumentsVersion) {
  TempDir folder;
  const std::string uri = uri_of_path(folder.file("T.PRJ"));
  TestSession client;
  initialize(client, true);
  client.open(uri, "LABEL A\n");
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", uri}, {"version", 7}}},
                 {"contentChanges", json::array({{{"text", "LABEL A\nJUMP B\n"}}})}});
  json items = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  json diagnostic = items["result"]["items"][1];
  ASSERT_EQ(diagnostic["code"], "TSV102");
  json actions = client.request("textDocument/codeAction",
                                {{"textDocument", {{"uri", uri}}},
                                 {"range", range(1, 6, 1, 6)},
                                 {"context", {{"diagnostics", json::array()}}}})["result"];
  ASSERT_EQ(actions.size(), 3u) << actions.dump(1);
  for (const json& action : actions) {
    SCOPED_TRACE(action["title"].get<std::string>());
    EXPECT_EQ(action["diagnostics"], json::array({diagnostic}));
  }
  const json& change = actions[1]["edit"]["documentChanges"][0];
  EXPECT_EQ(change["textDocument"], json({{"uri", uri}, {"version", 7}}));
  EXPECT_EQ(
      change["edits"],
      json::array({{{"range", range(1, 0, 1, 0)}, {"newText", "' tessavor disable=TSV102\n"}}}));
  // A selection that ends where the label begins meets its note, and not the jump's warning.
  actions = client.request("textDocument/codeAction",
                           {{"textDocument", {{"uri", uri}}},
                            {"range", range(0, 0, 0, 6)},
                            {"context", {{"diagnostics", json::array()}}}})["result"];
  ASSERT_EQ(actions.size(), 2u) << actions.dump(1);
  EXPECT_EQ(actions[0]["title"], "Suppress TSV301 on this line");
}

// A request that is wrong is answered with an error, one that names what is not there with no
// action; the server goes on.
TEST(CodeActions, RefuseWrongRequestsAndFixNothingThatIsNotThere) {
  const std::string uri = "untitled:T";
  json finding = {{"range", range(0, 5, 0, 6)}, {"code", "TSV102"}, {"message", "JUMP B"}};
  json stale = finding;
  stale["range"] = range(0, 4, 0, 6);
  json numbered = finding;
  numbered["code"] = 102;
  auto params = [&](json range_value, json context) {
    json value = {{"textDocument", {{"uri", uri}}}, {"range", range_value}};
    if (!context.is_null()) value["context"] = context;
    return value;
  };
  auto with = [](json diagnostics) { return json{{"diagnostics", diagnostics}}; };
  const json kOnB = range(0, 5, 0, 6);
  struct Case {
    const char* what;
    json params;
    int error;  // 0 for an answer
    std::size_t actions;
  } cases[] = {
      {"the diagnostic as published", params(kOnB, with(json::array({finding}))), 0, 2},
      {"a document that is not open",
       {{"textDocument", {{"uri", "untitled:U"}}},
        {"range", kOnB},
        {"context", with(json::array())}},
       -32803,
       0},
      {"no context", params(kOnB, nullptr), -32602, 0},
      {"diagnostics that are no array", params(kOnB, with(json::object())), -32602, 0},
      {"a diagnostic with no range", params(kOnB, with(json::array({{{"code", "TSV102"}}}))),
       -32602, 0},
      {"a range that is no range", params(json::array(), with(json::array())), -32602, 0},
      {"only kinds that are not quick fixes",
       params(kOnB, {{"diagnostics", json::array({finding})}, {"only", {"refactor"}}}), 0, 0},
      {"a diagnostic of another place", params(kOnB, with(json::array({stale}))), 0, 0},
      {"a diagnostic whose code is a number", params(kOnB, with(json::array({numbered}))), 0, 0},
      {"a range beyond the document", params(range(40, 0, 90, 3), with(json::array())), 0, 0},
      {"a range beyond the document's finding",
       params(range(40, 0, 40, 0), with(json::array({finding}))), 0, 2},
  };
  TestSession client;
  initialize(client, false);
  client.open(uri, "JUMP B\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    json answer = client.request("textDocument/codeAction", c.params);
    if (c.error != 0) {
      EXPECT_EQ(answer["error"]["code"], c.error) << answer.dump();
      continue;
    }
    ASSERT_TRUE(answer["result"].is_array()) << answer.dump();
    EXPECT_EQ(answer["result"].size(), c.actions) << answer.dump(1);
  }
}

}  // namespace
