// Tests of definition, references, highlights, hover and document symbols on small documents,
// at exact positions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Asks a TestSession about names at given positions and compares the JSON answers with exact
// ranges. The Navigation tests share one text, opened afresh by the fixture for each of them; the
// other tests open texts of their own, one of them beside a real file in a temporary folder.
// Positions in requests and ranges count from 0 with an exclusive end, while the line numbers in
// hover texts count from 1. An edit to a text therefore has to be carried into both kinds of
// number.
const char* const kUri = "file:///work/NAV.PRJ";
const char* const kText =
    "LABEL START\n"                      // 0
    "$NAME = %1\n"                       // 1
    "CALL GREET $NAME\n"                 // 2
    "JUMP START\n"                       // 3
    "PROCEDURE GREET\n"                  // 4
    "MESSAGE Hello $NAME, JUMP START\n"  // 5: behind MESSAGE, nothing is read
    "  jump missing\n";                  // 6

struct Navigation : testing::Test {
  TestSession client;
  void SetUp() override {
    client.initialize();
    client.open(kUri, kText);
  }
};

// A range within one line of the shared document; end is the character behind the name, so START
// in "JUMP START" is 5 to 10.
json location(int line, int start, int end) {
  return {{"uri", kUri}, {"range", range(line, start, line, end)}};
}

TEST_F(Navigation, DefinitionIsTheDeclaringLine) {
  // Asking on the declaration itself, as at 0:8, leads back to that declaration. Where there is no
  // target the answer is null, not an empty list.
  struct Case {
    int line;
    int character;
    json expected;
  } cases[] = {
      {3, 5, location(0, 6, 11)},
      {3, 10, location(0, 6, 11)},  // just behind the name
      {2, 7, location(4, 10, 15)},
      {0, 8, location(0, 6, 11)},
      {6, 8, nullptr},   // a jump to no label
      {2, 12, nullptr},  // a variable is declared nowhere
      {5, 16, nullptr},  // guarded text holds no name
      {3, 2, nullptr},   // the keyword
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    EXPECT_EQ(client.at("textDocument/definition", kUri, c.line, c.character), c.expected);
    // Both requests must agree, as the declaring line serves for either.
    EXPECT_EQ(client.at("textDocument/declaration", kUri, c.line, c.character), c.expected);
  }
}

TEST_F(Navigation, ReferencesAreTheRecordedOccurrences) {
  json with = {{"context", {{"includeDeclaration", true}}}};
  json without = {{"context", {{"includeDeclaration", false}}}};
  EXPECT_EQ(client.at("textDocument/references", kUri, 3, 6, with),
            json::array({location(0, 6, 11), location(3, 5, 10)}));
  EXPECT_EQ(client.at("textDocument/references", kUri, 0, 6, without),
            json::array({location(3, 5, 10)}));
  EXPECT_EQ(client.at("textDocument/references", kUri, 1, 2, with),
            json::array({location(1, 0, 5), location(2, 11, 16)}));
  // A label that is declared nowhere still has references, here its single use.
  EXPECT_EQ(client.at("textDocument/references", kUri, 6, 9, with),
            json::array({location(6, 7, 14)}));
  EXPECT_EQ(client.at("textDocument/references", kUri, 5, 2, with), nullptr);
}

TEST_F(Navigation, HighlightsTellTheDeclarationFromTheUses) {
  EXPECT_EQ(client.at("textDocument/documentHighlight", kUri, 4, 12),
            json::array({{{"range", range(2, 5, 2, 10)}, {"kind", 2}},
                         {{"range", range(4, 10, 4, 15)}, {"kind", 3}}}));
}

TEST_F(Navigation, HoverTellsTheReportsEntryInWords) {
  json hover = client.at("textDocument/hover", kUri, 3, 7);
  EXPECT_EQ(hover["range"], range(3, 5, 3, 10));
  EXPECT_EQ(hover["contents"]["kind"], "markdown");
  EXPECT_EQ(hover["contents"]["value"],
            "**START**: label, 2 occurrences\n\ndeclared on line 1\n\non lines 1, 4");
  EXPECT_EQ(client.at("textDocument/hover", kUri, 1, 9)["contents"]["value"],
            "**%1**: parameter, 1 occurrence\n\non line 2");
  // The text has "missing" in lower case, but the hover shows the name in capitals.
  EXPECT_EQ(client.at("textDocument/hover", kUri, 6, 9)["contents"]["value"],
            "**MISSING**: label, jumped to but never declared, 1 occurrence\n\non line 7");
  EXPECT_EQ(client.at("textDocument/hover", kUri, 5, 3), nullptr);
}

TEST(Hover, CutsALongListOfLines) {
  TestSession client;
  client.initialize();
  std::string text = "PROCEDURE P\n";
  // With the declaration this makes 15 occurrences on 15 lines. Ten are listed, which leaves "and
  // 5 more".
  for (int i = 0; i < 14; ++i) text += "CALL P\n";
  client.open(kUri, text);
  EXPECT_EQ(client.at("textDocument/hover", kUri, 0, 10)["contents"]["value"],
            "**P**: procedure, 15 occurrences\n\ndeclared on line 1\n\n"
            "on lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and 5 more");
}

// Each kind of name in the words of its hover, and as the kind a rename refuses.
TEST(Hover, NamesEveryKind) {
  TestSession client;
  client.initialize();
  client.open(kUri,
              "CALL ELSEWHERE\n"     // 0
              "PROCEDURE GREET\n"    // 1
              "EXECUTE OTHER.PRJ\n"  // 2
              "COMMAND DIR\n"        // 3: the whole line is its name
              "$V = %2\n"            // 4
              "LABEL TOP\n");        // 5
  // ELSEWHERE is called but not declared, and its empty refusal means that it may be renamed all
  // the same.
  struct Case {
    int line;
    int character;
    const char* hover;
    const char* refusal;  // of a rename; empty where it may be renamed
  } cases[] = {
      {0, 7, "**ELSEWHERE**: procedure, called but never declared, 1 occurrence", ""},
      {1, 12, "**GREET**: procedure, 1 occurrence", ""},
      {2, 10, "**OTHER.PRJ**: project file, named by EXECUTE or TRANSFER, 1 occurrence",
       "this is a project file"},
      {3, 9, "**COMMAND DIR**: DOS command, 1 occurrence", "this is a DOS command"},
      {4, 0, "**$V**: variable, 1 occurrence", ""},
      {4, 6, "**%2**: parameter, 1 occurrence", "this is a parameter"},
      {5, 7, "**TOP**: label, 1 occurrence", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hover);
    json hover = client.at("textDocument/hover", kUri, c.line, c.character);
    std::string words = hover["contents"]["value"];
    // Compares the first line alone, since the lines behind it tell places, not the kind. Without
    // a line feed, find gives npos and the whole text is compared.
    EXPECT_EQ(words.substr(0, words.find('\n')), c.hover);
    // Uses request instead of at, because a refusal is found in the error member of the whole
    // response.
    json prepared = client.request("textDocument/prepareRename",
                                   {{"textDocument", {{"uri", kUri}}},
                                    {"position", {{"line", c.line}, {"character", c.character}}}});
    if (*c.refusal == '\0') {
      EXPECT_TRUE(prepared.contains("result")) << prepared.dump();
    } else {
      EXPECT_EQ(
          prepared["error"]["message"],
          std::string("only a label, a procedure or a variable can be renamed; ") + c.refusal);
    }
  }
}

TEST_F(Navigation, DocumentSymbolsAreTheDeclarationsAndTheVariables) {
  json symbols =
      client.request("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
  json expected = json::array({
      {{"name", "START"},
       {"kind", 20},
       {"range", range(0, 0, 3, 10)},
       {"selectionRange", range(0, 6, 0, 11)}},
      {{"name", "GREET"},
       {"kind", 12},
       {"range", range(4, 0, 7, 0)},
       {"selectionRange", range(4, 10, 4, 15)}},
      {{"name", "$NAME"},
       {"kind", 13},
       {"range", range(1, 0, 1, 5)},
       {"selectionRange", range(1, 0, 1, 5)}},
      {{"name", "%1"},
       {"kind", 13},
       {"range", range(1, 8, 1, 10)},
       {"selectionRange", range(1, 8, 1, 10)}},
  });
  EXPECT_EQ(symbols, expected);
}

// The same name, its character counted in UTF-16 units or UTF-8 bytes as agreed.
TEST(NavigationPositions, FollowTheAgreedEncoding) {
  // Before $V stand X, a blank, a letter of 2 bytes, an emoji of 4 bytes and a blank. In UTF-16
  // that is 1 + 1 + 1 + 2 + 1 = 6 units, in UTF-8 1 + 1 + 2 + 4 + 1 = 9 bytes. A client that
  // offers nothing gets UTF-16.
  const std::string text = "X \xC3\xA9\xF0\x9F\x98\x80 $V\n$V\n";
  struct Case {
    std::vector<std::string> offered;
    int start;
  } cases[] = {{{}, 6}, {{"utf-8"}, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    // The encoding is agreed by initialize, so each case needs a session of its own.
    TestSession client;
    client.initialize(c.offered);
    client.open(kUri, text);
    EXPECT_EQ(client.at("textDocument/references", kUri, 1, 1,
                        {{"context", {{"includeDeclaration", true}}}}),
              json::array({location(0, c.start, c.start + 2), location(1, 0, 2)}));
    EXPECT_EQ(client.at("textDocument/hover", kUri, 0, c.start + 1)["range"],
              range(0, c.start, 0, c.start + 2));
  }
}

TEST(NavigationToFiles, AnExecuteLeadsToTheProjectFile) {
  TempDir folder;
  // The text asks for next.prj in lower case, and the answer must name the file as it is spelled
  // in the folder.
  write_file(folder.file("NEXT.PRJ"), "LABEL X\n");
  std::string uri = uri_of_path(folder.file("MAIN.PRJ"));
  TestSession client;
  client.initialize();
  client.open(uri, "EXECUTE next.prj\nTRANSFER GONE.PRJ\nEXECUTE $F\n");
  // The target is the file as a whole, shown as an empty range at its start.
  json start = range(0, 0, 0, 0);
  EXPECT_EQ(client.at("textDocument/definition", uri, 0, 10),
            json({{"uri", uri_of_path(folder.file("NEXT.PRJ"))}, {"range", start}}));
  EXPECT_EQ(client.at("textDocument/definition", uri, 1, 10), nullptr);
  json links =
      client.request("textDocument/documentLink", {{"textDocument", {{"uri", uri}}}})["result"];
  // Of the three lines one gets a link: GONE.PRJ is not in the folder, and $F is a variable, which
  // names no file by itself.
  EXPECT_EQ(links, json::array({{{"range", range(0, 8, 0, 16)},
                                 {"target", uri_of_path(folder.file("NEXT.PRJ"))}}}));
}

}  // namespace
