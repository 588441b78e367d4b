// Tests of rename, completion, folding ranges and semantic tokens on small documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/protocol.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Sends requests to a TestSession and compares the JSON answers with exact ranges, labels and
// numbers. Lines and characters count from 0 and a range's end is exclusive, so a changed word or
// space in a test's text shifts the numbers expected of it. The rename tests share one text
// through a fixture that opens it afresh for each test; the others start a session and open a text
// of their own. A session is initialized first, then given its document, then asked.
const char* const kUri = "file:///work/EDIT.PRJ";
// TOP stands here as a label, in a remark, behind MESSAGE and inside $TOPX, so a rename that
// merely searched the text would produce edits the tests do not expect.
const char* const kText =
    "LABEL TOP\n"                     // 0
    "' JUMP TOP in a remark\n"        // 1
    "MESSAGE JUMP TOP\n"              // 2: guarded
    "JUMP TOP\n"                      // 3
    "$TOPX = %1\n"                    // 4
    "CALL WORK CALL HELPER $COUNT\n"  // 5
    "PROCEDURE WORK\n"                // 6
    "$COUNT = $COUNT + 1\n"           // 7
    "COMMAND DIR\n";                  // 8

struct Editing : testing::Test {
  TestSession client;
  void SetUp() override {
    client.initialize();
    client.open(kUri, kText);
  }
  // Returns the whole response, not just its result, because the refusal test reads the error
  // member of the same answer.
  json rename(int line, int character, const std::string& name) {
    json params = {{"textDocument", {{"uri", kUri}}},
                   {"position", {{"line", line}, {"character", character}}},
                   {"newName", name}};
    return client.request("textDocument/rename", params);
  }
};

json edit(int line, int start, int end, const char* text) {
  return {{"range", range(line, start, line, end)}, {"newText", text}};
}

TEST_F(Editing, RenameTouchesExactlyTheRecordedOccurrences) {
  // The answer holds edits for the client to make and the document stays as it was, so the later
  // renames in this test still use the positions of kText.
  EXPECT_EQ(rename(3, 6, "start")["result"],
            json({{"changes", {{kUri, {edit(0, 6, 9, "start"), edit(3, 5, 8, "start")}}}}}));
  EXPECT_EQ(rename(7, 2, "$N")["result"],
            json({{"changes",
                   {{kUri, {edit(5, 22, 28, "$N"), edit(7, 0, 6, "$N"), edit(7, 9, 15, "$N")}}}}}));
  // WORK and work are the same name to the server, so this rename succeeds with no edits; it is
  // neither an error nor a clash of the name with itself.
  EXPECT_EQ(rename(6, 11, "work")["result"], json({{"changes", json::object()}}));
  json prepared = client.at("textDocument/prepareRename", kUri, 3, 6);
  EXPECT_EQ(prepared, json({{"range", range(3, 5, 3, 8)}, {"placeholder", "TOP"}}));
}

TEST_F(Editing, RenameIsRefusedWithTheReason) {
  // Every refusal carries the same error code, so the message is what tells one reason from
  // another. The clash of TOP with "work" shows that labels and procedures are checked against
  // each other and that case is ignored.
  struct Case {
    int line;
    int character;
    const char* name;
    const char* message;
  } cases[] = {
      {3, 6, "two words",
       "the new name would not be read as one word: it holds white space or a control byte"},
      {3, 6, "", "the new name is empty"},
      {3, 6, "work", "WORK is already a procedure in this file"},
      {4, 2, "$COUNT", "$COUNT is already a variable in this file"},
      {7, 2, "COUNT", "a variable's name begins with $"},
      {7, 2, "$C.X", "the new name would change how the lines that hold it are read"},
      {6, 11, "XCALL", "the new name would change how the lines that hold it are read"},
      {4, 8, "%2", "only a label, a procedure or a variable can be renamed; this is a parameter"},
      {8, 2, "X", "only a label, a procedure or a variable can be renamed; this is a DOS command"},
      {1, 8, "X", "there is no name here to rename"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json response = rename(c.line, c.character, c.name);
    EXPECT_EQ(response["error"]["code"], error_code::kRequestFailed);
    EXPECT_EQ(response["error"]["message"], c.message);
  }
}

// Keeps the order of the items, so the comparisons below also fix the order in which completions
// are offered. A null answer gives an empty list, just as an empty array does.
std::vector<std::string> labels_of(const json& items) {
  std::vector<std::string> labels;
  for (const json& item : items) labels.push_back(item["label"]);
  return labels;
}

TEST(Completion, OffersWhatMayStandAtTheCursor) {
  // Completion behind EXECUTE looks at the folder of the document, so this test needs real files.
  // C.TXT must be left out for its extension, while b.prj must be kept although its extension is
  // in lower case. MAIN.PRJ is open in the session but not written to the folder, and it is not
  // among the names expected.
  TempDir folder;
  write_file(folder.file("A.PRJ"), "");
  write_file(folder.file("b.prj"), "");
  write_file(folder.file("C.TXT"), "");
  std::string uri = uri_of_path(folder.file("MAIN.PRJ"));
  TestSession client;
  client.initialize();
  client.open(uri,
              "LABEL TOP\nPROCEDURE WORK\n$COUNT = 1\nJUMP T\nCALL \n$C\nMESSAGE JUMP \n\n"
              "EXECUTE \n");
  struct Case {
    int line;
    int character;
    std::vector<std::string> labels;
  } cases[] = {
      {3, 6, {"TOP"}},
      {4, 5, {"WORK"}},
      {5, 2, {"$COUNT"}},
      {6, 13, {}},  // JUMP behind MESSAGE is no jump
      {7,
       0,
       {"LABEL", "JUMP", "PROCEDURE", "CALL", "EXECUTE", "TRANSFER", "COMMAND", "COMMENT", "MENU",
        "ASK", "MESSAGE", "INPUT", "WAIT", "BEEP"}},
      {8, 8, {"A.PRJ", "b.prj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    EXPECT_EQ(labels_of(client.at("textDocument/completion", uri, c.line, c.character)), c.labels);
  }
  // The edit replaces the T already typed, characters 5 to 6. Inserting TOP at the cursor instead
  // would leave JUMP TTOP.
  json jump = client.at("textDocument/completion", uri, 3, 6)[0];
  EXPECT_EQ(jump["textEdit"], json({{"range", range(3, 5, 3, 6)}, {"newText", "TOP"}}));
}

// The protocol's CompletionItemKind of each kind of item: Reference 18, Function 3, Variable 6,
// Keyword 14, File 17.
TEST(Completion, ItemsHaveTheKindOfWhatTheyName) {
  TempDir folder;
  write_file(folder.file("A.PRJ"), "");
  std::string uri = uri_of_path(folder.file("MAIN.PRJ"));
  TestSession client;
  client.initialize();
  client.open(uri, "LABEL TOP\nPROCEDURE WORK\n$COUNT = 1\nJUMP \nCALL \n$\n\nEXECUTE \n");
  struct Case {
    int line;
    int character;
    int kind;
  } cases[] = {{3, 5, 18}, {4, 5, 3}, {5, 1, 6}, {6, 0, 14}, {7, 8, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    json items = client.at("textDocument/completion", uri, c.line, c.character);
    // An empty list would pass the loop below without checking anything.
    ASSERT_FALSE(items.empty());
    for (const json& item : items) EXPECT_EQ(item["kind"], c.kind) << item.dump();
  }
}

TEST(Folding, RunsOfRemarkLinesFold) {
  TestSession client;
  client.initialize();
  client.open(kUri, "' a\n  ' b\nX\n' c\nY\n'd\n'e\n'f");
  json ranges =
      client.request("textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})["result"];
  EXPECT_EQ(ranges, json::array({{{"startLine", 0}, {"endLine", 1}, {"kind", "comment"}},
                                 {{"startLine", 5}, {"endLine", 7}, {"kind", "comment"}}}));
}

TEST(SemanticTokens, ShowWhatTheProgramReads) {
  TestSession client;
  client.initialize();
  client.open(kUri, "LABEL TOP\nMESSAGE JUMP TOP\n  jump top $V\n' c\n");
  json full =
      client.request("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
  EXPECT_EQ(full["result"]["data"], json::array({0, 0, 5, 0, 0, 0, 6, 3, 2, 1, 2, 2, 4, 0, 0,
                                                 0, 5, 3, 2, 0, 0, 4, 2, 3, 0, 1, 0, 3, 6, 0}));
  json part = client.request("textDocument/semanticTokens/range",
                             {{"textDocument", {{"uri", kUri}}}, {"range", range(2, 0, 3, 0)}});
  EXPECT_EQ(part["result"]["data"], json::array({2, 2, 4, 0, 0, 0, 5, 3, 2, 0, 0, 4, 2, 3, 0}));
}

// The token type of each kind of name, found by where its token begins; the types are the
// legend's: function 1, namespace 2, variable 3, parameter 4, string 5, macro 7.
TEST(SemanticTokens, TypeEachKindOfName) {
  TestSession client;
  client.initialize();
  client.open(kUri, "CALL P\nJUMP NOWHERE\nPROCEDURE P\nEXECUTE OTHER.PRJ\n$V = %2\nCOMMAND DIR\n");
  json data = client.request("textDocument/semanticTokens/full",
                             {{"textDocument", {{"uri", kUri}}}})["result"]["data"];
  struct Token {
    std::int64_t line, character, length, type, modifiers;
  };
  std::vector<Token> tokens;
  Token last{};
  for (std::size_t i = 0; i + 5 <= data.size(); i += 5) {
    Token token{last.line + data[i].get<std::int64_t>(), data[i + 1].get<std::int64_t>(),
                data[i + 2].get<std::int64_t>(), data[i + 3].get<std::int64_t>(),
                data[i + 4].get<std::int64_t>()};
    // On the same line the character is a step from the previous start, otherwise it is already
    // absolute. In "$V = %2" the tokens come as 0 and 5, giving 0 + 5 = 5 for %2. This must happen
    // before the token becomes last, or later steps would add to a relative number.
    if (data[i] == 0) token.character += last.character;
    tokens.push_back(token);
    last = token;
  }
  struct Case {
    std::int64_t line, character, length, type, modifiers;
  } cases[] = {
      {0, 5, 1, 1, 0},   // a call of a procedure declared below is a function
      {1, 5, 7, 2, 0},   // a jump to no label
      {2, 10, 1, 1, 1},  // the declaration
      {3, 8, 9, 5, 0},   // a project file
      {4, 0, 2, 3, 0},   // a variable
      {4, 5, 2, 4, 0},   // a parameter
      {5, 0, 11, 7, 0},  // a DOS command is its whole line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + ":" + std::to_string(c.character));
    auto at = std::find_if(tokens.begin(), tokens.end(), [&](const Token& token) {
      return token.line == c.line && token.character == c.character;
    });
    // Stops the test before a missing token is dereferenced.
    ASSERT_NE(at, tokens.end());
    EXPECT_EQ(at->length, c.length);
    EXPECT_EQ(at->type, c.type);
    EXPECT_EQ(at->modifiers, c.modifiers);
  }
}

}  // namespace
