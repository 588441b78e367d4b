// Tests of the server's program on small folders whose files are one program: a change of one
// file, open or on disk, shows in the diagnostics and code lenses of the others, a second
// declaration points into the file of the first, and a procedure's rename edits every file.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>

#include "server/diagnostics.h"
#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// A folder whose files are one program, with the files given.
struct ProgramFolder {
  TempDir folder;
  explicit ProgramFolder(const std::map<std::string, std::string>& files) {
    write_file(folder.file("tessavor.decl"), "project\n");
    for (const auto& [name, text] : files) write_file(folder.file(name), text);
  }
  std::string uri(const std::string& name) const { return uri_of_path(folder.file(name)); }
};

std::vector<std::string> codes_of(const json& items) {
  std::vector<std::string> codes;
  for (const json& item : items) codes.push_back(item["code"].get<std::string>());
  return codes;
}

TEST(ProgramDiagnostics, ASecondDeclarationPointsIntoTheFileOfTheFirst) {
  ProgramFolder program(
      {{"A.PRJ", "CALL TWICE\nPROCEDURE TWICE\n"}, {"B.PRJ", "PROCEDURE TWICE\n"}});
  TestSession client;
  client.initialize();
  client.open(program.uri("B.PRJ"), read_file(program.folder.file("B.PRJ")));
  json items = pulled_diagnostics(client, program.uri("B.PRJ"));
  ASSERT_EQ(codes_of(items), std::vector<std::string>{"TSV104"});
  json related = {{{"location", {{"uri", program.uri("A.PRJ")}, {"range", range(1, 10, 1, 15)}}},
                   {"message", "first declared here"}}};
  EXPECT_EQ(items[0]["relatedInformation"], related);
}

// Pushed: a change of one open document makes its program's other documents due again.
TEST(ProgramDiagnostics, AChangeOfOneFileIsPublishedForTheOthers) {
  ProgramFolder program({{"A.PRJ", "CALL SHARED\n"}, {"B.PRJ", "LABEL X\nJUMP X\n"}});
  TestSession client;
  client.initialize();
  client.open(program.uri("A.PRJ"), "CALL SHARED\n");
  client.open(program.uri("B.PRJ"), "LABEL X\nJUMP X\n");
  auto later = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  publish_due_diagnostics(client.session, later);
  std::map<std::string, json> published;
  for (const json& sent : client.take_sent())
    published[sent["params"]["uri"]] = sent["params"]["diagnostics"];
  EXPECT_EQ(codes_of(published[program.uri("A.PRJ")]), std::vector<std::string>{"TSV103"});
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", program.uri("B.PRJ")}, {"version", 2}}},
                 {"contentChanges", {{{"text", "PROCEDURE SHARED\n"}}}}});
  publish_due_diagnostics(client.session, later);
  published.clear();
  for (const json& sent : client.take_sent())
    published[sent["params"]["uri"]] = sent["params"]["diagnostics"];
  ASSERT_EQ(published.count(program.uri("A.PRJ")), 1u);
  EXPECT_EQ(codes_of(published[program.uri("A.PRJ")]), std::vector<std::string>{});
  EXPECT_EQ(codes_of(published[program.uri("B.PRJ")]), std::vector<std::string>{});
}

// A client that lets the server ask for the lenses again is asked when a file of the program
// changes, and only then.
TEST(ProgramDiagnostics, AChangeRefreshesTheCodeLensesWhenTheClientLetsIt) {
  ProgramFolder program({{"A.PRJ", "CALL SHARED\n"}, {"B.PRJ", "PROCEDURE SHARED\n"}});
  auto change = [](const std::string& uri) {
    return json{{"textDocument", {{"uri", uri}, {"version", 2}}},
                {"contentChanges", {{{"text", "PROCEDURE OTHER\n"}}}}};
  };
  for (bool lets : {false, true}) {
    SCOPED_TRACE(lets);
    TestSession client;
    json capabilities = {{"workspace", {{"codeLens", {{"refreshSupport", lets}}}}}};
    client.request("initialize", {{"capabilities", capabilities}});
    client.notify("initialized", json::object());
    client.open(program.uri("A.PRJ"), "CALL SHARED\n");
    client.open(program.uri("B.PRJ"), "PROCEDURE SHARED\n");
    client.open("untitled:C", "CALL X\n");
    pulled_diagnostics(client, program.uri("A.PRJ"));  // the program is built
    client.take_sent();
    auto refreshes = [&] {
      int count = 0;
      for (const json& sent : client.take_sent())
        count += sent.value("method", "") == "workspace/codeLens/refresh";
      return count;
    };
    client.notify("textDocument/didChange", change("untitled:C"));
    EXPECT_EQ(refreshes(), 0);
    client.notify("textDocument/didChange", change(program.uri("B.PRJ")));
    EXPECT_EQ(refreshes(), lets ? 1 : 0);
  }
}

// A file that no document holds is read from the disk, and again when it changes there, comes
// or goes.
TEST(ProgramDiagnostics, AFileOnDiskIsReadAgainWhenItChanges) {
  ProgramFolder program({{"A.PRJ", "CALL SHARED\n"}, {"B.PRJ", "PROCEDURE SHARED\n"}});
  TestSession client;
  client.initialize();
  client.open(program.uri("A.PRJ"), "CALL SHARED\n");
  EXPECT_EQ(codes_of(pulled_diagnostics(client, program.uri("A.PRJ"))), std::vector<std::string>{});
  struct Step {
    const char* file;
    const char* text;  // null: removed
    int type;          // the protocol's FileChangeType
    std::vector<std::string> codes;
  } steps[] = {
      {"B.PRJ", "LABEL SHARED\nJUMP SHARED\n", 2, {"TSV103"}},
      {"B.PRJ", "PROCEDURE SHARED\n", 2, {}},
      {"B.PRJ", nullptr, 3, {"TSV103"}},
      {"C.PRJ", "PROCEDURE SHARED\n", 1, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.file) + " " + std::to_string(step.type));
    if (step.text != nullptr) {
      write_file(program.folder.file(step.file), step.text);
    } else {
      std::remove(program.folder.file(step.file).c_str());
    }
    client.notify("workspace/didChangeWatchedFiles",
                  {{"changes", {{{"uri", program.uri(step.file)}, {"type", step.type}}}}});
    EXPECT_EQ(codes_of(pulled_diagnostics(client, program.uri("A.PRJ"))), step.codes);
  }
}

// A procedure's rename edits every file of the program that names it, the open ones at their
// versions and those on disk at none; a name taken in any file refuses it.
TEST(ProgramRename, EditsEveryFileOrRefuses) {
  ProgramFolder program({{"A.PRJ", "CALL SHARED\nPROCEDURE OWN\nCALL OWN\n"},
                         {"B.PRJ", "PROCEDURE SHARED\nLABEL TAKEN\nJUMP TAKEN\n"},
                         {"C.PRJ", "LABEL SHARED\nJUMP SHARED\n"}});
  TestSession client;
  client.initialize();
  client.session.client_edits_versions = true;
  std::string a = program.uri("A.PRJ");
  client.open(a, read_file(program.folder.file("A.PRJ")));
  auto change = [](const std::string& uri, json version, json edits) {
    return json{{"textDocument", {{"uri", uri}, {"version", version}}}, {"edits", edits}};
  };
  auto edit = [](json range, const char* text) {
    return json{{"range", range}, {"newText", text}};
  };
  struct Case {
    int line;
    int character;
    const char* name;
    json result;  // null when refused
    const char* refusal;
  } cases[] = {
      // C.PRJ's label SHARED is a label of its own file: it stays.
      {0,
       6,
       "Common",
       {{"documentChanges",
         {change(a, 1, {edit(range(0, 5, 0, 11), "Common")}),
          change(program.uri("B.PRJ"), nullptr, {edit(range(0, 10, 0, 16), "Common")})}}},
       nullptr},
      // An edit of the document alone names no version, as a rename in one file always did.
      {2,
       6,
       "NEWOWN",
       {{"changes",
         {{a, {edit(range(1, 10, 1, 13), "NEWOWN"), edit(range(2, 5, 2, 8), "NEWOWN")}}}}},
       nullptr},
      {0, 6, "taken", nullptr, "TAKEN is already a label in B.PRJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json response = client.request("textDocument/rename",
                                   {{"textDocument", {{"uri", a}}},
                                    {"position", {{"line", c.line}, {"character", c.character}}},
                                    {"newName", c.name}});
    if (c.refusal == nullptr) {
      EXPECT_EQ(response["result"], c.result);
    } else {
      EXPECT_EQ(response["error"]["message"], c.refusal);
    }
  }
}

}  // namespace
