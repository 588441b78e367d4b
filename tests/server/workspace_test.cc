// Tests of the workspace symbols: every project file of the workspace folders indexed, with
// progress for a large folder, and kept up to date as files change.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "server/document_model.h"
#include "server/file_uri.h"
#include "server/server_harness.h"
#include "server/workspace_index.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Used instead of TestSession::initialize, which names no workspace folder. What the server sends
// after initialized is left for the test to take.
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
    // Gives, for example, "MAIN in A.PRJ:0": the name, the last part of the URI and the line
    // counted from 0. The order is the server's own, so the tests check that as well.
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
  // The letters of a query need only occur in order, in either case: M, K, R and P are found that
  // way in MAKE_REPORT, but not in MAIN or MARK.
  EXPECT_EQ(found(client, "mkrp"), (std::vector<std::string>{"MAKE_REPORT in A.PRJ:1"}));
  // ELSEWHERE is only jumped to in A.PRJ, and a jump declares nothing.
  EXPECT_EQ(found(client, "elsewhere"), std::vector<std::string>{});

  // A file changed on disk is indexed again, a deleted one forgotten.
  write_file(folder.file("b.prj"), "LABEL MAST\n");
  std::remove(folder.file("A.PRJ").c_str());
  // Type 2 is a changed file and type 3 a deleted one; A.PRJ is already gone from the disk when
  // the server hears of it.
  client.notify("workspace/didChangeWatchedFiles",
                {{"changes",
                  {{{"uri", uri_of_path(folder.file("b.prj"))}, {"type", 2}},
                   {{"uri", uri_of_path(folder.file("A.PRJ"))}, {"type", 3}}}}});
  EXPECT_EQ(found(client, "ma"), (std::vector<std::string>{"MAST in b.prj:0"}));

  // An open document is searched as the user has it.
  client.open(uri_of_path(folder.file("b.prj")), "PROCEDURE MAY\n");
  // The file on disk still declares MAST, so finding MAY alone shows that the open text replaces
  // the indexed one and is not added to it.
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
  // The client has to accept the token before progress may be reported under it, so the test
  // answers the server's request with the id it came with.
  handle_message(client.session, {{"jsonrpc", "2.0"}, {"id", create["id"]}, {"result", nullptr}});
  // Each call does one step and returns whether work is left, so the loop ends with the whole
  // folder indexed.
  while (index_workspace_step(client.session)) {
  }
  std::vector<std::string> kinds;
  for (const json& message : client.take_sent()) {
    // Nothing but progress under the accepted token may be sent while the indexing runs.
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
  // Although the client shows progress, not even the request for a token has been sent: that waits
  // for the first step.
  EXPECT_TRUE(client.take_sent().empty());
  EXPECT_TRUE(index_work_left(client.session.workspace));
  EXPECT_TRUE(client.session.workspace.files.empty());
  client.open(uri_of_path(folder.file("B.PRJ")), "LABEL BETA\n");
  // B.PRJ exists only as an open document. Its definition is answered from the open text, and the
  // check after it shows that the request did not set off the indexing.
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
  // The top folder has ten entries: SUB, eight project files and NOTES.TXT. With SUB/deep.prj the
  // whole walk finds nine project files. In the second case only four more entries may be looked
  // at, so at most four are found, and fewer when SUB or NOTES.TXT is among them.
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
    // Each call looks at three entries at most, so after two calls no more than six files can have
    // been found.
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
  // The length is given because the text contains a zero byte; without it the string would stop
  // there, at 15 bytes instead of 17.
  std::string bytes("LABEL A\r\nJUMP A\0\x1a", 17);  // binary: no byte is translated
  write_file(folder.file("A.PRJ"), bytes);
  // The old content must be replaced, not added to.
  std::string text = "left from before";
  EXPECT_TRUE(read_whole_file(folder.file("A.PRJ"), text));
  EXPECT_EQ(text, bytes);
  // Past 256 MiB a file is nobody's project file; it is refused by its size, unread.
  write_file(folder.file("HUGE.PRJ"), "");
  // Grows the empty file to 268,435,457 bytes, one past the bound, without the test having to hold
  // such a text in memory.
  std::filesystem::resize_file(folder.file("HUGE.PRJ"), (std::uintmax_t{256} << 20) + 1);
  EXPECT_FALSE(read_whole_file(folder.file("HUGE.PRJ"), text));
  EXPECT_FALSE(read_whole_file(folder.file("MISSING.PRJ"), text));
  EXPECT_FALSE(read_whole_file(folder.path(), text));  // a folder
}

namespace {

// The declarations of `text` as an analysis of the whole document places them.
std::vector<std::string> declared_in_whole(const std::string& text, PositionEncoding encoding) {
  LineIndex lines = index_lines(text);
  std::shared_ptr<const DocumentModel> model = analyse_document(text, lines, {}, {});
  std::vector<std::string> seen;
  // A reference into the model, which the shared pointer above keeps alive for the rest of the
  // function.
  const StatementLog& log = model->checked.log;
  // Events and spans run in parallel: span i holds the place of the name in event i.
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    const StatementEvent& event = log.events[i];
    if (!event.named || (event.keyword != StatementKeyword::label &&
                         event.keyword != StatementKeyword::procedure)) {
      continue;
    }
    Position start = position_at(text, lines, model->spans[i].begin, encoding);
    Position end = position_at(text, lines, model->spans[i].end, encoding);
    seen.push_back(std::string(event_name(log, event)) + " " + std::to_string(start.line) + ":" +
                   std::to_string(start.character) + "-" + std::to_string(end.line) + ":" +
                   std::to_string(end.character));
  }
  return seen;
}

// Writes its findings in the same form as declared_in_whole, so that the two lists can be compared
// directly.
std::vector<std::string> declared_in_slices(const std::string& text, std::size_t bytes,
                                            PositionEncoding encoding) {
  FileInIndexing file;
  file.text = text;
  file.lines = index_lines(text);
  // Returns true once the text is used up. Between calls the progress is kept in the file object,
  // so the same one must be passed each time.
  while (!index_some_lines(file, bytes, encoding)) {
  }
  std::vector<std::string> seen;
  for (const Declaration& declaration : file.found) {
    seen.push_back(declaration.name + " " + std::to_string(declaration.start.line) + ":" +
                   std::to_string(declaration.start.character) + "-" +
                   std::to_string(declaration.end.line) + ":" +
                   std::to_string(declaration.end.character));
  }
  return seen;
}

}  // namespace

TEST(WorkspaceFiles, AreIndexedInSlicesAsTheWholeIsAnalysed) {
  struct Case {
    const char* what;
    std::string text;
  } cases[] = {
      {"plain lines", "LABEL A\nJUMP A\nPROCEDURE P\nCALL P\n"},
      {"a byte-order mark", "\xEF\xBB\xBFLABEL A\nLABEL \xEF\xBB\xBF\n"},
      {"carriage returns", "LABEL A\r\nLABEL\rB\r\n\rPROCEDURE C\r"},
      {"a long line",
       "LABEL " + std::string(300, 'L') + "\nPROCEDURE P " + std::string(260, ' ') + "\nLABEL Z"},
      {"a Ctrl-Z that ends the data", "LABEL A\nLABEL B\x1A\nLABEL C\n"},
      {"UTF-8", "LABEL \xC3\x84\xE2\x82\xAC\nPROCEDURE \xF0\x9F\x98\x80X\n"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    // The UTF-8 case tells the encodings apart: its label is two characters in five bytes, so it
    // runs from 6 to 11 in UTF-8 but from 6 to 8 in UTF-16.
    for (PositionEncoding encoding : {PositionEncoding::utf8, PositionEncoding::utf16}) {
      std::vector<std::string> whole = declared_in_whole(row.text, encoding);
      // Two empty lists would be equal too, so the reference must have found something.
      EXPECT_FALSE(whole.empty());
      // One byte asks for the smallest slices, nine end inside a line in most texts (LABEL A and
      // its newline are eight), and the full size offers the whole text at once.
      for (std::size_t bytes : {std::size_t{1}, std::size_t{9}, row.text.size()}) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(declared_in_slices(row.text, bytes, encoding), whole);
      }
    }
  }
}

// A file far larger than a step's slices is indexed over several steps of the loop, so that a
// message that comes meanwhile is answered between two of them.
TEST(WorkspaceSymbols, ALargeFileIsIndexedOverSeveralSteps) {
  TempDir folder;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "LABEL L" + std::to_string(i) + "\n   $V = $W + %1\n";
  write_file(folder.file("BIG.PRJ"), text);
  TestSession client;
  start(client, folder.path());
  EXPECT_TRUE(index_workspace_step(client.session));  // the walk
  EXPECT_TRUE(index_workspace_step(client.session));
  // A reference into the session, so the checks below see the index as later steps leave it.
  const WorkspaceIndex& index = client.session.workspace;
  ASSERT_TRUE(index.current.has_value());
  EXPECT_GT(index.current->done, 0u);
  EXPECT_LT(index.current->done, text.size());
  EXPECT_TRUE(index.files.empty());
  // Starts at 1 for the step above that already indexed part of the file.
  int steps = 1;
  while (index_workspace_step(client.session)) ++steps;
  EXPECT_GT(steps, 1);
  ASSERT_EQ(index.files.size(), 1u);  // under the path as the walk spells it
  const std::vector<Declaration>& found = index.files.begin()->second;
  ASSERT_EQ(found.size(), 200000u);
  EXPECT_EQ(found.back().name, "L199999");
  // The last label is number 199999, so its line is 2 * 199999 = 399998, and its name begins at
  // column 6, after "LABEL ".
  EXPECT_EQ(found.back().start, (Position{399998, 6}));
}
