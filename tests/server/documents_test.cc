// Tests of the open documents: a notification with bad params changes nothing, a didChange is
// applied whole or not at all, and a rename is never given over text its analysis did not read.
#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "server/protocol.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const char* const kUri = "untitled:A";

json hover_text(TestSession& client, int line, int character) {
  return client.at("textDocument/hover", kUri, line, character)["contents"]["value"];
}

TEST(Documents, AnOpeningWithBadParamsOpensNothing) {
  struct Case {
    json item;
    const char* logged;
  } cases[] = {
      {{{"uri", kUri}, {"version", 1}},
       "tessavor: textDocument/didOpen: params.textDocument.text is missing\n"},
      {{{"uri", kUri}, {"version", 1}, {"text", 5}},
       "tessavor: textDocument/didOpen: params.textDocument.text must be a string\n"},
      {{{"uri", kUri}, {"text", nullptr}},
       "tessavor: textDocument/didOpen: params.textDocument.text must be a string\n"},
      {{{"text", "LABEL A\n"}},
       "tessavor: textDocument/didOpen: params.textDocument.uri is missing\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.dump());
    TestSession client;
    client.initialize();
    TempDir folder;
    client.log.file = std::fopen(folder.file("server.log").c_str(), "w");
    ASSERT_NE(client.log.file, nullptr);
    client.notify("textDocument/didOpen", {{"textDocument", c.item}});
    EXPECT_TRUE(client.session.documents.empty());
    std::fclose(client.log.file);
    client.log.file = nullptr;
    std::string logged = read_file(folder.file("server.log"));
    std::erase(logged, '\r');  // a text file: on Windows its lines end in CR LF
    EXPECT_EQ(logged, c.logged);
    // A document opened empty with no line index made a completion read out of bounds.
    json response = client.request(
        "textDocument/completion",
        {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 0}, {"character", 0}}}});
    EXPECT_EQ(response["error"]["code"], error_code::kRequestFailed);
  }
  TestSession client;
  client.initialize();
  client.open(kUri, "LABEL A\n");
  client.notify("textDocument/didOpen", {{"textDocument", {{"uri", kUri}, {"text", 7}}}});
  EXPECT_EQ(client.session.documents.at(kUri).text, "LABEL A\n");  // open already: kept
}

json change(const json& range, const char* text) { return {{"range", range}, {"text", text}}; }

void change_document(TestSession& client, const json& changes) {
  client.notify("textDocument/didChange",
                {{"textDocument", {{"uri", kUri}, {"version", 2}}}, {"contentChanges", changes}});
}

TEST(Documents, AChangeIsAppliedWholeOrNotAtAll) {
  TestSession client;
  client.initialize();
  client.open(kUri, "LABEL TOP\nJUMP TOP\n");
  EXPECT_EQ(hover_text(client, 0, 7),
            "**TOP**: label, 2 occurrences\n\ndeclared on line 1\n\n"
            "on lines 1, 2");
  json no_end = {{"range", {{"start", {{"line", 1}, {"character", 0}}}}}, {"text", "X"}};
  change_document(client, {change(range(0, 8, 0, 9), "Q"), no_end});
  EXPECT_EQ(client.session.documents.at(kUri).text, "LABEL TOP\nJUMP TOP\n");
  json renamed =
      client.request("textDocument/rename", {{"textDocument", {{"uri", kUri}}},
                                             {"position", {{"line", 1}, {"character", 6}}},
                                             {"newName", "NEW"}});
  EXPECT_EQ(renamed["result"]["changes"][kUri],
            json({{{"range", range(0, 6, 0, 9)}, {"newText", "NEW"}},
                  {{"range", range(1, 5, 1, 8)}, {"newText", "NEW"}}}));
  change_document(client, {change(range(0, 8, 0, 9), "Q"), change(range(1, 7, 1, 8), "Q")});
  EXPECT_EQ(client.session.documents.at(kUri).text, "LABEL TOQ\nJUMP TOQ\n");
  EXPECT_EQ(hover_text(client, 0, 7),
            "**TOQ**: label, 2 occurrences\n\ndeclared on line 1\n\n"
            "on lines 1, 2");
}

// Whatever let the text move on without its analysis, the rename must not put its edits over
// words that analysis never read.
TEST(Documents, RenameRefusesAnAnalysisOfAnotherText) {
  TestSession client;
  client.initialize();
  client.open(kUri, "LABEL TOP\nJUMP TOP\n");
  hover_text(client, 0, 7);  // analysed
  client.session.documents.at(kUri).text[8] = 'Q';
  json renamed =
      client.request("textDocument/rename", {{"textDocument", {{"uri", kUri}}},
                                             {"position", {{"line", 1}, {"character", 6}}},
                                             {"newName", "NEW"}});
  EXPECT_EQ(renamed["error"]["code"], error_code::kContentModified);
}

}  // namespace
