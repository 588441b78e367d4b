// Tests of the workspace symbols: every project file of the workspace folders indexed, with
// progress for a large folder, and kept up to date as files change.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Indexes temporary folders through an in-process TestSession and asks for workspace symbols. Each
// test writes its files first, then start() sends initialize with the folder and initialized, and
// found() turns the answers into short strings that can be compared. The progress test also plays
// the client's side: it answers the server's request and runs the indexing steps itself.
void start(TestSession& client, const std::string& folder, bool progress = false) {
  json capabilities = json::object();
  if (progress) capabilities["window"]["workDoneProgress"] = true;
  client.request("initialize",
                 {{"capabilities", capabilities},
                  {"workspaceFolders", {{{"uri", uri_of_path(folder)}, {"name", "w"}}}}});
  client.notify("initialized", json::object());
}

// Gives entries such as "MARK in b.prj:1": the name, the last part of the URI and the line counted
// from zero, in the order of the response.
std::vector<std::string> found(TestSession& client, const std::string& query) {
  std::vector<std::string> names;
  json response = client.request("workspace/symbol", {{"query", query}});
  for (const json& symbol : response["result"]) {
    std::string uri = symbol["location"]["uri"];
    names.push_back(symbol["name"].get<std::string>() + " in " + uri.substr(uri.rfind('/') + 1) +
                    ":" + std::to_string(symbol["location"]["range"]["start"]["line"].get<int>()));
  }
  return names;
}

TEST(WorkspaceSymbols, AreTheDeclarationsOfEveryProjectFile) {
  TempDir folder;
  write_file(folder.file("A.PRJ"), "LABEL MAIN\nPROCEDURE MAKE_REPORT\nJUMP ELSEWHERE\n");
  write_file(folder.file("NOTES.TXT"), "LABEL NOT_A_PROJECT_FILE\n");
  write_file(folder.file("b.prj"), "' x\nLABEL MARK\n");
  TestSession client;
  start(client, folder.path());
  EXPECT_EQ(
      found(client, "ma"),
      (std::vector<std::string>{"MAIN in A.PRJ:0", "MAKE_REPORT in A.PRJ:1", "MARK in b.prj:1"}));
  // The letters need only occur in order, in either case: M, K, R and P are all found that way in
  // MAKE_REPORT, but not in MARK.
  EXPECT_EQ(found(client, "mkrp"), (std::vector<std::string>{"MAKE_REPORT in A.PRJ:1"}));
  EXPECT_EQ(found(client, "elsewhere"), std::vector<std::string>{});

  // A file changed on disk is indexed again, a deleted one forgotten.
  write_file(folder.file("b.prj"), "LABEL MAST\n");
  std::remove(folder.file("A.PRJ").c_str());
  // In the protocol, change type 2 is a changed file and type 3 a deleted one.
  client.notify("workspace/didChangeWatchedFiles",
                {{"changes",
                  {{{"uri", uri_of_path(folder.file("b.prj"))}, {"type", 2}},
                   {{"uri", uri_of_path(folder.file("A.PRJ"))}, {"type", 3}}}}});
  EXPECT_EQ(found(client, "ma"), (std::vector<std::string>{"MAST in b.prj:0"}));

  // An open document is searched as the user has it.
  client.open(uri_of_path(folder.file("b.prj")), "PROCEDURE MAY\n");
  // The file on disk still declares MAST, which must no longer be found.
  EXPECT_EQ(found(client, "ma"), (std::vector<std::string>{"MAY in b.prj:0"}));
}

TEST(WorkspaceSymbols, ALargeFolderShowsItsProgress) {
  TempDir folder;
  for (int i = 0; i < 60; ++i)
    write_file(folder.file("F" + std::to_string(i) + ".PRJ"), "LABEL X\n");
  TestSession client;
  start(client, folder.path(), true);
  std::vector<json> sent = client.take_sent();
  ASSERT_FALSE(sent.empty());
  json create = sent.back();
  EXPECT_EQ(create["method"], "window/workDoneProgress/create");
  // The reply repeats the id of the server's own request, as JSON-RPC demands; a null result
  // grants the progress token.
  handle_message(client.session, {{"jsonrpc", "2.0"}, {"id", create["id"]}, {"result", nullptr}});
  // Runs the indexing to its end, one step per call, until a step reports that nothing is left.
  while (index_workspace_step(client.session)) {
  }
  std::vector<std::string> kinds;
  for (const json& message : client.take_sent()) {
    EXPECT_EQ(message["method"], "$/progress");
    // Progress must carry the token that the create request announced, or a client could not match
    // the two.
    EXPECT_EQ(message["params"]["token"], create["params"]["token"]);
    kinds.push_back(message["params"]["value"]["kind"]);
  }
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds.front(), "begin");
  EXPECT_EQ(kinds.back(), "end");
  EXPECT_EQ(found(client, "x").size(), 60u);
}

}  // namespace
