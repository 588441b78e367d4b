// Tests of the workspace symbols: every project file of the workspace folders indexed, with
// progress for a large folder, and kept up to date as files change.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "server/workspace_index.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

void start(TestSession& client, const std::string& folder, bool progress = false) {
  json capabilities = json::object();
  if (progress) capabilities["window"]["workDoneProgress"] = true;
  client.request("initialize",
                 {{"capabilities", capabilities},
                  {"workspaceFolders", {{{"uri", uri_of_path(folder)}, {"name", "w"}}}}});
  client.notify("initialized", json::object());
}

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
  EXPECT_EQ(found(client, "mkrp"), (std::vector<std::string>{"MAKE_REPORT in A.PRJ:1"}));
  EXPECT_EQ(found(client, "elsewhere"), std::vector<std::string>{});

  // A file changed on disk is indexed again, a deleted one forgotten.
  write_file(folder.file("b.prj"), "LABEL MAST\n");
  std::remove(folder.file("A.PRJ").c_str());
  client.notify("workspace/didChangeWatchedFiles",
                {{"changes",
                  {{{"uri", uri_of_path(folder.file("b.prj"))}, {"type", 2}},
                   {{"uri", uri_of_path(folder.file("A.PRJ"))}, {"type", 3}}}}});
  EXPECT_EQ(found(client, "ma"), (std::vector<std::string>{"MAST in b.prj:0"}));

  // An open document is searched as the user has it.
  client.open(uri_of_path(folder.file("b.prj")), "PROCEDURE MAY\n");
  EXPECT_EQ(found(client, "ma"), (std::vector<std::string>{"MAY in b.prj:0"}));
}

TEST(WorkspaceSymbols, ALargeFolderShowsItsProgress) {
  TempDir folder;
  for (int i = 0; i < 60; ++i)
    write_file(folder.file("F" + std::to_string(i) + ".PRJ"), "LABEL X\n");
  TestSession client;
  start(client, folder.path(), true);
  EXPECT_TRUE(index_workspace_step(client.session));  // the walk's step: nothing indexed yet
  std::vector<json> sent = client.take_sent();
  ASSERT_FALSE(sent.empty());
  json create = sent.back();
  EXPECT_EQ(create["method"], "window/workDoneProgress/create");
  handle_message(client.session, {{"jsonrpc", "2.0"}, {"id", create["id"]}, {"result", nullptr}});
  while (index_workspace_step(client.session)) {
  }
  std::vector<std::string> kinds;
  for (const json& message : client.take_sent()) {
    EXPECT_EQ(message["method"], "$/progress");
    EXPECT_EQ(message["params"]["token"], create["params"]["token"]);
    kinds.push_back(message["params"]["value"]["kind"]);
  }
  ASSERT_GE(kinds.size(), 2u);
  EXPECT_EQ(kinds.front(), "begin");
  EXPECT_EQ(kinds.back(), "end");
  EXPECT_EQ(found(client, "x").size(), 60u);
}

// A root of / or a huge folder: initialized walks nothing, so the first answers come at once,
// and the loop walks on between messages.
TEST(WorkspaceSymbols, TheWalkWaitsForTheLoopAndGoesInSteps) {
  TempDir folder;
  write_file(folder.file("A.PRJ"), "LABEL ALPHA\n");
  TestSession client;
  start(client, folder.path(), true);
  EXPECT_TRUE(client.take_sent().empty());
  EXPECT_TRUE(index_work_left(client.session.workspace));
  EXPECT_TRUE(client.session.workspace.files.empty());
  client.open(uri_of_path(folder.file("B.PRJ")), "LABEL BETA\n");
  EXPECT_EQ(client.at("textDocument/definition", uri_of_path(folder.file("B.PRJ")), 0, 7),
            json({{"uri", uri_of_path(folder.file("B.PRJ"))}, {"range", range(0, 6, 0, 10)}}));
  EXPECT_TRUE(client.session.workspace.files.empty());
  // A workspace symbol search cannot wait: it walks and indexes what is left.
  EXPECT_EQ(found(client, "alpha"), (std::vector<std::string>{"ALPHA in A.PRJ:0"}));
  EXPECT_FALSE(index_work_left(client.session.workspace));
}

TEST(FolderWalk, GoesAFewEntriesAtATimeAndStopsAtItsBound) {
  TempDir folder;
  std::filesystem::create_directory(folder.file("SUB"));
  for (int i = 0; i < 8; ++i) write_file(folder.file("F" + std::to_string(i) + ".PRJ"), "");
  write_file(folder.file("SUB/deep.prj"), "");
  write_file(folder.file("NOTES.TXT"), "");
  struct Case {
    const char* what;
    std::size_t looked_at_before;  // as though that many entries were walked already
    std::size_t least_found;       // the folder's order is the system's
    std::size_t most_found;
    bool cut_short;
  } cases[] = {
      {"the whole folder", 0, 9, 9, false},
      {"the bound reached within it", kMostWalkedEntries - 4, 0, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderWalk walk;
    walk.folders = {folder.path()};
    walk.looked_at = c.looked_at_before;
    std::vector<std::string> found;
    int steps = 0;
    while (walk_folders(walk, 3, found)) {
      ++steps;
      EXPECT_LE(found.size(), static_cast<std::size_t>(steps) * 3);
    }
    EXPECT_FALSE(walk_left(walk));
    EXPECT_GE(found.size(), c.least_found);
    EXPECT_LE(found.size(), c.most_found);
    EXPECT_EQ(walk.cut_short, c.cut_short);
  }
}

}  // namespace

TEST(WorkspaceFiles, AreReadWholeOrNotAtAll) {
  TempDir folder;
  std::string bytes("LABEL A\r\nJUMP A\0\x1a", 17);  // binary: no byte is translated
  write_file(folder.file("A.PRJ"), bytes);
  std::string text = "left from before";
  EXPECT_TRUE(read_whole_file(folder.file("A.PRJ"), text));
  EXPECT_EQ(text, bytes);
  // Past 256 MiB a file is nobody's project file; it is refused by its size, unread.
  write_file(folder.file("HUGE.PRJ"), "");
  std::filesystem::resize_file(folder.file("HUGE.PRJ"), (std::uintmax_t{256} << 20) + 1);
  EXPECT_FALSE(read_whole_file(folder.file("HUGE.PRJ"), text));
  EXPECT_FALSE(read_whole_file(folder.file("MISSING.PRJ"), text));
  EXPECT_FALSE(read_whole_file(folder.path(), text));  // a folder
}
