// Tests of the server's answers across the files of the bundled example program: the references,
// definitions and incoming calls of every procedure are what --refs --project prints, the
// diagnostics what --check --project prints; the outgoing calls, the files' calls and the code
// lenses are those of its lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/file_names.h"
#include "server/diagnostics.h"
#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kProgram = std::string(TESSAVOR_SOURCE_DIR) + "/examples/program/";
const std::string kRefs = std::string(TESSAVOR_SOURCE_DIR) + "/tests/examples/program/refs.txt";
// As a directory lists them: the server's program takes the folder's files in this order.
const std::vector<std::string> kFiles = {"CLOSEDAY.PRJ", "COUNT.PRJ", "MAIN.PRJ", "REORDER.PRJ",
                                         "STOCKLIB.PRJ"};

std::vector<std::string> lines_in(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The procedures' sections of the committed refs.txt: FILE:LINE:COL of each place, the kind
// left out, in the order --refs prints them.
std::map<std::string, std::vector<std::string>> procedure_refs() {
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string>* current = nullptr;
  for (const std::string& line : lines_in(read_file(kRefs))) {
    if (line.rfind("# --refs ", 0) == 0) {
      std::string name = line.substr(9);
      bool file = name.size() > 4 && name.substr(name.size() - 4) == ".PRJ";
      current = file ? nullptr : &sections[name];
    } else if (current != nullptr) {
      current->push_back(line.substr(0, line.rfind(':')));
    }
  }
  return sections;
}

std::string place_of(const json& location) {
  std::string path = path_of_uri(location["uri"].get<std::string>()).value_or("?");
  const json& start = location["range"]["start"];
  return path.substr(final_component_start(path)) + ":" +
         std::to_string(start["line"].get<int>() + 1) + ":" +
         std::to_string(start["character"].get<int>() + 1);
}

struct ServerOnProgramExample : testing::Test {
  TestSession client;
  void SetUp() override { client.initialize(); }
  // Opens the example's file `name` and returns its URI.
  std::string open(const std::string& name) {
    std::string uri = uri_of_path(kProgram + name);
    client.open(uri, read_file(kProgram + name));
    return uri;
  }
  // FILE:LINE:COL behind a refs.txt line, as the request's URI and position.
  json at(const std::string& method, const std::string& place, json extra = json::object()) {
    std::size_t first = place.find(':');
    std::size_t second = place.find(':', first + 1);
    std::string uri = open(place.substr(0, first));
    int line = std::stoi(place.substr(first + 1, second - first - 1)) - 1;
    int character = std::stoi(place.substr(second + 1)) - 1;
    return client.at(method, uri, line, character, std::move(extra));
  }
};

TEST_F(ServerOnProgramExample, ReferencesOfEveryProcedureAreWhatRefsProjectPrints) {
  std::map<std::string, std::vector<std::string>> sections = procedure_refs();
  ASSERT_GE(sections.size(), 8u);
  json with = {{"context", {{"includeDeclaration", true}}}};
  for (const auto& [name, places] : sections) {
    std::vector<std::string> expected = places;
    std::sort(expected.begin(), expected.end());
    // From every place of the name, in whichever file it stands.
    for (const std::string& from : places) {
      SCOPED_TRACE(name + " from " + from);
      json found = at("textDocument/references", from, with);
      ASSERT_TRUE(found.is_array());
      std::vector<std::string> seen;
      for (const json& location : found) seen.push_back(place_of(location));
      std::sort(seen.begin(), seen.end());
      EXPECT_EQ(seen, expected);
    }
  }
}

TEST_F(ServerOnProgramExample, DefinitionOfEveryCallIsThePrintedProcedure) {
  for (const auto& [name, places] : procedure_refs()) {
    // --refs prints the PROCEDURE the calls reach first; PRINTLIST has none but the declarations.
    bool declared = read_file(kRefs).find(places[0] + ": procedure") != std::string::npos;
    for (std::size_t i = declared ? 1 : 0; i < places.size(); ++i) {
      SCOPED_TRACE(name + " from " + places[i]);
      json found = at("textDocument/definition", places[i]);
      if (declared) {
        ASSERT_TRUE(found.is_object());
        EXPECT_EQ(place_of(found), places[0]);
      } else {
        EXPECT_TRUE(found.is_null());
      }
    }
  }
}

// The calls of an item's incoming or outgoing answer: the shown name of each caller or callee
// and the places of its lines, FILE:LINE:COL.
std::vector<std::string> call_places(const json& calls, const char* end) {
  std::vector<std::string> places;
  for (const json& call : calls) {
    for (const json& from : call["fromRanges"]) {
      // The ranges stand in the caller's file: the incoming item's, the outgoing request's.
      json location = {{"uri", call[end]["uri"]}, {"range", from}};
      places.push_back(place_of(location));
    }
  }
  std::sort(places.begin(), places.end());
  return places;
}

TEST_F(ServerOnProgramExample, IncomingCallsOfEveryProcedureAreThePrintedCalls) {
  std::string text = read_file(kRefs);
  for (const auto& [name, places] : procedure_refs()) {
    std::vector<std::string> expected;
    for (const std::string& place : places) {
      if (text.find(place + ": call") != std::string::npos) expected.push_back(place);
    }
    std::sort(expected.begin(), expected.end());
    for (const std::string& from : places) {
      SCOPED_TRACE(name + " from " + from);
      json items = at("textDocument/prepareCallHierarchy", from);
      ASSERT_TRUE(items.is_array());
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0]["name"], name);
      json calls = client.request("callHierarchy/incomingCalls", {{"item", items[0]}})["result"];
      EXPECT_EQ(call_places(calls, "from"), expected);
    }
  }
}

// The callees of a procedure, of a file's top level and of a file, and the callers of a file;
// an item that names nothing of the program has none.
TEST_F(ServerOnProgramExample, OutgoingCallsAndFilesAreThoseOfTheLines) {
  std::string main = open("MAIN.PRJ");
  auto item_at = [&](int line, int character) {
    return client.at("textDocument/prepareCallHierarchy", main, line, character)[0];
  };
  auto names = [](const json& calls, const char* end) {
    std::vector<std::string> shown;
    for (const json& call : calls) shown.push_back(call[end]["name"].get<std::string>());
    return shown;
  };
  // By the file in the program's order, then the name; one that no file declares comes last.
  json receive = item_at(25, 12);
  json outgoing = client.request("callHierarchy/outgoingCalls", {{"item", receive}})["result"];
  EXPECT_EQ(names(outgoing, "to"), (std::vector<std::string>{"AUDIT", "POSTLINE", "PRINTLIST"}));
  json file = item_at(19, 0);  // a line with no name: the file itself
  EXPECT_EQ(file["name"], "MAIN.PRJ");
  outgoing = client.request("callHierarchy/outgoingCalls", {{"item", file}})["result"];
  EXPECT_EQ(names(outgoing, "to"),
            (std::vector<std::string>{"CLOSEDAY.PRJ", "COUNT.PRJ", "REORDER.PRJ"}));
  json closeday = item_at(23, 12);
  EXPECT_EQ(closeday["name"], "CLOSEDAY.PRJ");
  json incoming = client.request("callHierarchy/incomingCalls", {{"item", closeday}})["result"];
  EXPECT_EQ(call_places(incoming, "from"), std::vector<std::string>{"MAIN.PRJ:24:10"});
  // The top level of MAIN.PRJ, as its callers show it.
  json audit = item_at(22, 6);
  incoming = client.request("callHierarchy/incomingCalls", {{"item", audit}})["result"];
  json top;
  for (const json& call : incoming) {
    if (call["from"]["name"] == "MAIN.PRJ (top level)") top = call["from"];
  }
  ASSERT_TRUE(top.is_object());
  outgoing = client.request("callHierarchy/outgoingCalls", {{"item", top}})["result"];
  EXPECT_EQ(names(outgoing, "to"), (std::vector<std::string>{"ISSUE", "RECEIVE", "AUDIT", "HEADER",
                                                             "SETSCREEN", "SIGNON"}));
  struct Hostile {
    const char* what;
    json item;
  } hostile[] = {
      {"no data", {{"uri", main}, {"name", "X"}}},
      {"a file outside",
       {{"uri", main}, {"data", {{"kind", "file"}, {"path", "/X.PRJ"}, {"name", ""}}}}},
      {"an unknown kind",
       {{"uri", main}, {"data", {{"kind", "class"}, {"path", ""}, {"name", "A"}}}}},
      {"a procedure nobody has",
       {{"uri", main}, {"data", {{"kind", "procedure"}, {"path", ""}, {"name", "NONE"}}}}},
      {"a document of no program", {{"uri", "untitled:1"}, {"data", receive["data"]}}},
  };
  for (const Hostile& h : hostile) {
    SCOPED_TRACE(h.what);
    for (const char* method : {"callHierarchy/incomingCalls", "callHierarchy/outgoingCalls"}) {
      EXPECT_EQ(client.request(method, {{"item", h.item}})["result"], json::array());
    }
  }
  EXPECT_EQ(client.request("callHierarchy/incomingCalls", {{"item", 3}})["error"]["code"], -32602);
}

// Each lens as LINE: TITLE, lines from 1.
std::vector<std::string> lens_lines(const json& lenses) {
  std::vector<std::string> lines;
  for (const json& lens : lenses) {
    lines.push_back(std::to_string(lens["range"]["start"]["line"].get<int>() + 1) + ": " +
                    lens["command"]["title"].get<std::string>());
  }
  return lines;
}

TEST_F(ServerOnProgramExample, CodeLensesCountTheCallsInEveryFile) {
  struct Case {
    const char* file;
    std::vector<std::string> lenses;
  } cases[] = {
      {"STOCKLIB.PRJ",
       {"3: 1 call in 1 file", "9: 1 call in 1 file", "14: 3 calls in 3 files",
        "18: 3 calls in 2 files", "27: 8 calls in 5 files"}},
      {"MAIN.PRJ", {"9: 1 jump", "21: 1 jump", "26: 1 call", "36: 1 call"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string uri = open(c.file);
    json lenses = client.request("textDocument/codeLens", {{"textDocument", {{"uri", uri}}}});
    EXPECT_EQ(lens_lines(lenses["result"]), c.lenses);
  }
  // Outside a program, the calls in the file.
  std::string alone = "untitled:ALONE";
  client.open(alone, "LABEL A\nJUMP A\nJUMP A\nLABEL B\nPROCEDURE P\nPROCEDURE Q\nCALL Q\n");
  json lenses = client.request("textDocument/codeLens", {{"textDocument", {{"uri", alone}}}});
  EXPECT_EQ(lens_lines(lenses["result"]),
            (std::vector<std::string>{"1: 2 jumps", "4: never jumped to", "5: never called",
                                      "6: 1 call"}));
}

// --check's lines of one file: LINE:COL: and what follows, the file's name taken off.
std::map<std::string, std::vector<std::string>> check_lines_by_file(const std::string& output) {
  std::map<std::string, std::vector<std::string>> by_file;
  for (const std::string& line : lines_in(output)) {
    std::size_t colon = line.find(':');
    by_file[line.substr(0, colon)].push_back(line.substr(colon + 1));
  }
  return by_file;
}

TEST_F(ServerOnProgramExample, DiagnosticsAreWhatCheckProjectPrints) {
  std::vector<std::string> arguments = {"--check", "--project"};
  arguments.insert(arguments.end(), kFiles.begin(), kFiles.end());
  ChildResult check = run_child(arguments, in_directory(kProgram));
  ASSERT_NE(check.status, -1);
  std::map<std::string, std::vector<std::string>> expected = check_lines_by_file(check.output);
  // Whether the others are open or read from the disk, each file's findings are the same.
  for (bool all_open : {false, true}) {
    TestSession fresh;
    fresh.initialize();
    if (all_open) {
      for (const std::string& name : kFiles)
        fresh.open(uri_of_path(kProgram + name), read_file(kProgram + name));
    }
    for (const std::string& name : kFiles) {
      SCOPED_TRACE(name + (all_open ? ", all open" : ", alone open"));
      std::string uri = uri_of_path(kProgram + name);
      fresh.open(uri, read_file(kProgram + name));
      EXPECT_EQ(diagnostic_lines(pulled_diagnostics(fresh, uri)), expected[name]);
    }
  }
}

}  // namespace
