// Tests of the code actions' fixes: the quick fixes of each finding, and that each leaves a file
// whose --check no longer reports the finding and reports no new one; the edit's form by the
// client's capabilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Checks quick fixes by carrying them out: each case writes T.PRJ and perhaps a declarations file
// to a temporary folder, opens the text in a server session and asks for the actions of one
// diagnostic. Each action's edit is applied to the files on disk as a client would apply it, and
// the bytes are compared with the expected ones. A run of --check before the fix and another after
// it then show that the finding went and nothing came in its place. The session is not told of the
// applied edits, so the files are put back before each action and the edits always meet the text
// they were made for.
const std::string kDecl = "tessavor.decl";

// How a client takes a workspace edit: as plain changes, as documentChanges with the files it
// creates, or, as Neovim 0.7 says, creating files without a word of documentChanges.
enum class ClientEdits { changes, document_changes, creations_only };

// A session whose client counts in UTF-8 bytes, so that a test's columns are bytes.
void initialize(TestSession& client, ClientEdits edits) {
  // The helpers below rely on this encoding: offset_of adds an LSP character straight to a byte
  // offset. In LSP's default UTF-16 a byte-order mark would count as one unit, while it takes
  // three bytes in the string.
  json capabilities = {{"general", {{"positionEncodings", json::array({"utf-8"})}}}};
  json operations = {"create", "rename", "delete"};
  if (edits == ClientEdits::document_changes) {
    // For ClientEdits::changes neither branch runs, so the capabilities hold no workspace member
    // at all and the client promises nothing about creating files.
    capabilities["workspace"]["workspaceEdit"] = {{"documentChanges", true},
                                                  {"resourceOperations", operations}};
  } else if (edits == ClientEdits::creations_only) {
    capabilities["workspace"]["workspaceEdit"] = {{"resourceOperations", operations}};
  }
  // LSP wants the initialize request answered before the initialized notification, and both before
  // a document is opened, so a test calls this ahead of client.open.
  client.request("initialize", {{"processId", nullptr}, {"capabilities", capabilities}});
  client.notify("initialized", json::object());
  client.take_sent();
}

// The byte offset of an LSP position in `text` (UTF-8 characters), lines ended by CR LF, LF or
// a lone CR.
std::size_t offset_of(const std::string& text, const json& position) {
  std::size_t at = 0;
  for (int line = position["line"].get<int>(); line > 0 && at < text.size(); ++at) {
    // Steps from the CR onto its LF, so that the pair lowers the line count once; a CR with no LF
    // after it stays where it is and counts by itself.
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (text[at] == '\r' || text[at] == '\n') --line;
  }
  // A position past the last line or past the end of the text gives the text's end. A character
  // beyond its own line is not cut back to that line, but runs on into the next.
  return std::min(text.size(), at + position["character"].get<std::size_t>());
}

// LSP gives every range in terms of the text before any edit. Working from the last start to the
// first keeps that true without a table of shifts: a replacement moves just the bytes behind it,
// and the edits still to come lie before it. The ranges must not overlap, and two edits with the
// same start have no settled order here.
std::string apply_edits(std::string text, const json& edits) {
  std::vector<json> sorted(edits.begin(), edits.end());
  std::sort(sorted.begin(), sorted.end(), [&](const json& a, const json& b) {
    return offset_of(text, a["range"]["start"]) > offset_of(text, b["range"]["start"]);
  });
  for (const json& edit : sorted) {
    std::size_t begin = offset_of(text, edit["range"]["start"]);
    std::size_t end = offset_of(text, edit["range"]["end"]);
    text.replace(begin, end - begin, edit["newText"].get<std::string>());
  }
  return text;
}

// Applies a workspace edit to `files` (paths by URI), as a client does: a file made first when
// the edit says so, then the text edits of each URI. An edit of any other file fails the test.
void apply_workspace_edit(const std::map<std::string, std::string>& files, const json& edit) {
  // An unknown URI is recorded as a failure and gives an empty path, which tells apply below to
  // leave the disk alone.
  auto path_of = [&](const json& uri) {
    auto at = files.find(uri.get<std::string>());
    if (at == files.end()) ADD_FAILURE() << "an edit of " << uri;
    return at == files.end() ? std::string() : at->second;
  };
  auto apply = [&](const json& uri, const json& edits) {
    std::string path = path_of(uri);
    if (path.empty()) return;
    // The file has to exist by now, so an edit that fills a new file must come after the entry
    // that creates it. An ASSERT in this lambda leaves the lambda alone, and the remaining changes
    // are still applied.
    ASSERT_TRUE(file_exists(path)) << path;
    write_file(path, apply_edits(read_file(path), edits));
  };
  if (edit.contains("changes")) {
    for (const auto& [uri, edits] : edit["changes"].items()) apply(uri, edits);
    return;
  }
  // The entries are carried out in the order of the array. One with a kind is a file operation, of
  // which creation alone is accepted here; one without is a list of text edits for a single
  // document.
  for (const json& change : edit["documentChanges"]) {
    if (change.contains("kind")) {
      ASSERT_EQ(change["kind"], "create");
      std::string path = path_of(change["uri"]);
      ASSERT_FALSE(file_exists(path));
      write_file(path, "");
      continue;
    }
    apply(change["textDocument"]["uri"], change["edits"]);
  }
}

// The lines of --check on T.PRJ in `folder`, each without its place: what a finding says.
std::vector<std::string> check_texts(const TempDir& folder) {
  // The check reads the files on disk, not the session's text, so whatever is to be judged has to
  // be written first. Status 2 fails the test, though the output is still read.
  ChildResult check = run_child({"--check", "T.PRJ"}, in_directory(folder.path()));
  EXPECT_NE(check.status, 2) << check.errors;
  std::vector<std::string> texts;
  std::size_t at = 0;
  for (std::size_t end; (end = check.output.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = check.output.substr(at, end - at);
    // Cutting two characters after the match drops the colon and space but keeps the severity: a
    // line ending in ": note: M [C]" becomes "note: M [C]". The place has to go because a fix that
    // adds a remark line moves the findings below it.
    std::size_t severity = line.find(": warning: ");
    if (severity == std::string::npos) severity = line.find(": note: ");
    texts.push_back(line.substr(severity + 2));
  }
  // std::set_difference in the test needs both of its lists sorted.
  std::sort(texts.begin(), texts.end());
  return texts;
}

struct Outcome {
  const char* title;
  std::string text;  // T.PRJ after the fix
  // The value kDecl is a third form: it stands for a declarations file left exactly as the case
  // gave it, and is replaced by the case's own text when compared.
  std::string decl;  // tessavor.decl after it; "-" when there is none
};

struct Case {
  const char* what;
  // This is the text the session opens; the file on disk is the same but for the mark that
  // hidden_mark puts before it.
  std::string text;
  std::string decl;  // "-" when the folder has none
  const char* code;  // of the diagnostic fixed, the first of the document with that code
  ClientEdits edits;
  std::vector<Outcome> outcomes;  // every action offered, in order
  bool hidden_mark = false;       // the file on disk begins with a byte-order mark the text lacks
};

std::string long_remark() {
  std::string remark = "' tessavor disable=TSV103";
  // The start is 25 bytes and each round adds 7, so 25 + 32 * 7 = 249. One more code with its
  // comma would make 256, past the limit of 254, and the fix has to write a new remark line
  // instead.
  for (int i = 0; i < 32; ++i) remark += ",TSV103";
  return remark;  // 249 bytes: a code more goes past the line's first piece of 254
}

// Shared by the first three cases, which differ in the client's capabilities alone, so a
// difference in their actions comes from those.
const std::string kNoJump = "JUMP NOWHERE\n";

TEST(CodeActions, EachFixLeavesTheFindingGoneAndNoNewOne) {
  // Where they are offered, the actions come in a fixed order: the declaration or the removal,
  // then the line's suppression, then the file's. Inserted remarks take the line end of the text
  // and the indentation of the statement. A declarations file that is made ends without a line
  // end, while an entry added to one gets a line end before it if needed and one after it.
  const Case cases[] = {
      {"a jump to no label, the declarations file made",
       kNoJump,
       "-",
       "TSV102",
       ClientEdits::document_changes,
       {{"Add NOWHERE to tessavor.decl", kNoJump, "label NOWHERE"},
        {"Suppress TSV102 on this line", "' tessavor disable=TSV102\n" + kNoJump, "-"},
        {"Suppress TSV102 in this file", "' tessavor disable-file=TSV102\n" + kNoJump, "-"}}},
      {"the declarations file made by a client that announces no documentChanges",
       kNoJump,
       "-",
       "TSV102",
       ClientEdits::creations_only,
       {{"Add NOWHERE to tessavor.decl", kNoJump, "label NOWHERE"},
        {"Suppress TSV102 on this line", "' tessavor disable=TSV102\n" + kNoJump, "-"},
        {"Suppress TSV102 in this file", "' tessavor disable-file=TSV102\n" + kNoJump, "-"}}},
      {"no declarations file where the client makes no files",
       kNoJump,
       "-",
       "TSV102",
       ClientEdits::changes,
       {{"Suppress TSV102 on this line", "' tessavor disable=TSV102\n" + kNoJump, "-"},
        {"Suppress TSV102 in this file", "' tessavor disable-file=TSV102\n" + kNoJump, "-"}}},
      {"an indented statement of a CR LF file",
       "LABEL A\r\n  JUMP A\r\n\tCALL MISSING\r\n",
       "-",
       "TSV103",
       ClientEdits::document_changes,
       {{"Add MISSING to tessavor.decl", "LABEL A\r\n  JUMP A\r\n\tCALL MISSING\r\n",
         "procedure MISSING"},
        {"Suppress TSV103 on this line",
         "LABEL A\r\n  JUMP A\r\n\t' tessavor disable=TSV103\r\n\tCALL MISSING\r\n", "-"},
        {"Suppress TSV103 in this file",
         "' tessavor disable-file=TSV103\r\nLABEL A\r\n  JUMP A\r\n\tCALL MISSING\r\n", "-"}}},
      {"an entry at the end of a declarations file with no final line end",
       "CALL OTHER\n",
       "# printer\r\nprocedure PRINTLIST",
       "TSV103",
       ClientEdits::changes,
       {{"Add OTHER to tessavor.decl", "CALL OTHER\n",
         "# printer\r\nprocedure PRINTLIST\r\nprocedure OTHER\r\n"},
        {"Suppress TSV103 on this line", "' tessavor disable=TSV103\nCALL OTHER\n", kDecl},
        {"Suppress TSV103 in this file", "' tessavor disable-file=TSV103\nCALL OTHER\n", kDecl}}},
      {"a project file that is not there",
       "EXECUTE gone.prj\n",
       "-",
       "TSV201",
       ClientEdits::document_changes,
       {{"Add GONE.PRJ to tessavor.decl", "EXECUTE gone.prj\n", "file GONE.PRJ"},
        {"Suppress TSV201 on this line", "' tessavor disable=TSV201\nEXECUTE gone.prj\n", "-"},
        {"Suppress TSV201 in this file", "' tessavor disable-file=TSV201\nEXECUTE gone.prj\n",
         "-"}}},
      {"the code added to the remarks that stand above already",
       "' tessavor disable-file=TSV301 labels\n' tessavor disable=TSV103 printer\n"
       "CALL PRINT JUMP GONE\n",
       "-",
       "TSV102",
       ClientEdits::changes,
       {{"Suppress TSV102 on this line",
         "' tessavor disable-file=TSV301 labels\n' tessavor disable=TSV103,TSV102 printer\n"
         "CALL PRINT JUMP GONE\n",
         "-"},
        {"Suppress TSV102 in this file",
         "' tessavor disable-file=TSV301,TSV102 labels\n' tessavor disable=TSV103 printer\n"
         "CALL PRINT JUMP GONE\n",
         "-"}}},
      {"a remark line of its own where the code would pass the remark's first piece",
       long_remark() + "\nCALL P JUMP GONE\n",
       "-",
       "TSV102",
       ClientEdits::changes,
       {{"Suppress TSV102 on this line",
         long_remark() + "\n' tessavor disable=TSV102\nCALL P JUMP GONE\n", "-"},
        {"Suppress TSV102 in this file",
         "' tessavor disable-file=TSV102\n" + long_remark() + "\nCALL P JUMP GONE\n", "-"}}},
      {"no declaration where it would leave a suppression silencing nothing",
       "CALL P\n' tessavor disable=TSV103\nCALL P\n",
       "-",
       "TSV103",
       ClientEdits::document_changes,
       {{"Suppress TSV103 on this line",
         "' tessavor disable=TSV103\nCALL P\n' tessavor "
         "disable=TSV103\nCALL P\n",
         "-"},
        {"Suppress TSV103 in this file",
         "' tessavor disable-file=TSV103\nCALL P\n' tessavor disable=TSV103\nCALL P\n", "-"}}},
      {"a byte-order mark: the file's remark goes below the first line",
       "\xEF\xBB\xBFJUMP X\nLABEL Y\nJUMP Y\n",
       "-",
       "TSV102",
       ClientEdits::changes,
       {{"Suppress TSV102 on this line",
         "' tessavor disable=TSV102\n\xEF\xBB\xBFJUMP X\nLABEL Y\nJUMP Y\n", "-"},
        {"Suppress TSV102 in this file",
         "\xEF\xBB\xBFJUMP X\n' tessavor disable-file=TSV102\nLABEL Y\nJUMP Y\n", "-"}}},
      {"a byte-order mark that the editor keeps out of the text: no remark above the first "
       "line, the file's below it",
       "JUMP X\nLABEL Y\nJUMP Y\n",
       "-",
       "TSV102",
       ClientEdits::changes,
       {{"Suppress TSV102 in this file",
         "\xEF\xBB\xBFJUMP X\n' tessavor disable-file=TSV102\nLABEL Y\nJUMP Y\n", "-"}},
       true},
      {"an unused code among others, with its comma",
       "' tessavor disable=TSV102,TSV103 why\nCALL P\n",
       "-",
       "TSV402",
       ClientEdits::changes,
       {{"Remove the suppression that silences nothing", "' tessavor disable=TSV103 why\nCALL P\n",
         "-"},
        {"Suppress TSV402 in this file",
         "' tessavor disable-file=TSV402\n' tessavor disable=TSV102,TSV103 why\nCALL P\n", "-"}}},
      {"an unused code last of two, with the comma before it",
       "' tessavor disable=TSV103,TSV102\nCALL P\n",
       "-",
       "TSV402",
       ClientEdits::changes,
       {{"Remove the suppression that silences nothing", "' tessavor disable=TSV103\nCALL P\n",
         "-"},
        {"Suppress TSV402 in this file",
         "' tessavor disable-file=TSV402\n' tessavor disable=TSV103,TSV102\nCALL P\n", "-"}}},
      {"an unused remark's only code: the whole line",
       "LABEL A\n  ' tessavor disable=TSV102\n  JUMP A\n",
       "-",
       "TSV402",
       ClientEdits::changes,
       {{"Remove the suppression that silences nothing", "LABEL A\n  JUMP A\n", "-"},
        {"Suppress TSV402 in this file",
         "' tessavor disable-file=TSV402\nLABEL A\n  ' tessavor disable=TSV102\n  JUMP A\n", "-"}}},
      {"an unused file remark on the last line, with no line end",
       "LABEL A\r\nJUMP A\r\n' tessavor disable-file=TSV301",
       "-",
       "TSV402",
       ClientEdits::changes,
       {{"Remove the suppression that silences nothing", "LABEL A\r\nJUMP A", "-"},
        {"Suppress TSV402 in this file",
         "LABEL A\r\nJUMP A\r\n' tessavor disable-file=TSV301,TSV402", "-"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const std::string path = folder.file("T.PRJ");
    const std::string decl = folder.file(kDecl);
    const std::string uri = uri_of_path(path);
    // The expected text of the hidden mark's case includes the mark, since the edit is applied to
    // the disk's bytes. That works because the remark goes in below the first line, where the
    // three extra bytes shift no column.
    const std::string disk = c.hidden_mark ? "\xEF\xBB\xBF" + c.text : c.text;
    write_file(path, disk);
    if (c.decl != "-") write_file(decl, c.decl);
    // Taken before any fix, this is the list that every action of the case is measured against.
    const std::vector<std::string> before = check_texts(folder);
    TestSession client;
    initialize(client, c.edits);
    client.open(uri, c.text);
    json items = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
    json diagnostic;
    for (const json& item : items["result"]["items"]) {
      // The null test keeps the first match; later findings with the same code are passed over.
      if (diagnostic.is_null() && item["code"] == c.code) diagnostic = item;
    }
    ASSERT_FALSE(diagnostic.is_null());
    json answer = client.request("textDocument/codeAction",
                                 {{"textDocument", {{"uri", uri}}},
                                  {"range", diagnostic["range"]},
                                  {"context", {{"diagnostics", json::array({diagnostic})}}}});
    // A reference into answer, which therefore has to live until the last action has been applied.
    const json& actions = answer["result"];
    ASSERT_TRUE(actions.is_array()) << answer.dump();
    std::vector<std::string> titles;
    for (const json& action : actions) titles.push_back(action["title"]);
    std::vector<std::string> expected_titles;
    for (const Outcome& outcome : c.outcomes) {
      std::string title = outcome.title;
      // Where names ignore case, the check opens the declarations file by its capital name.
      std::size_t name = title.find(kDecl);
      // A declarations file that has yet to be made keeps its small letters in the title, so the
      // name changes just where the case supplies the file: "Add OTHER to tessavor.decl" is then
      // expected as "Add OTHER to TESSAVOR.DECL".
      if (name != std::string::npos && file_names_ignore_case() && c.decl != "-") {
        title.replace(name, kDecl.size(), "TESSAVOR.DECL");
      }
      expected_titles.push_back(title);
    }
    // Equal lists also mean equal counts, which the loop below needs to index actions by the
    // outcome's number.
    ASSERT_EQ(titles, expected_titles) << actions.dump(1);
    for (std::size_t i = 0; i < c.outcomes.size(); ++i) {
      const Outcome& outcome = c.outcomes[i];
      SCOPED_TRACE(outcome.title);
      EXPECT_EQ(actions[i]["kind"], "quickfix");
      EXPECT_EQ(actions[i]["diagnostics"], json::array({diagnostic}));
      // LSP has a place for file creation in documentChanges and none in changes. So for a
      // creations_only client the action that makes the declarations file uses documentChanges,
      // while its two suppressions still use changes.
      bool creates = c.decl == "-" && outcome.decl != "-";
      EXPECT_EQ(actions[i]["edit"].contains("documentChanges"),
                c.edits == ClientEdits::document_changes || creates);
      write_file(path, disk);
      if (c.decl != "-") write_file(decl, c.decl);
      // Without this, the file made by the first action would still be there for the next, whose
      // outcome expects none.
      if (c.decl == "-" && file_exists(decl)) std::remove(decl.c_str());
      std::map<std::string, std::string> files = {{uri, path}, {uri_of_path(decl), decl}};
      // On such a system the edit may name the file by its capital name; both URIs lead to the one
      // path.
      if (file_names_ignore_case()) files[uri_of_path(folder.file("TESSAVOR.DECL"))] = decl;
      apply_workspace_edit(files, actions[i]["edit"]);
      EXPECT_EQ(read_file(path), outcome.text);
      const std::string& decl_after = outcome.decl == kDecl ? c.decl : outcome.decl;
      EXPECT_EQ(file_exists(decl) ? read_file(decl) : "-", decl_after);
      // The finding is gone, and nothing is said that was not said before.
      std::vector<std::string> after = check_texts(folder);
      std::vector<std::string> left = before;
      // Builds the line as check_texts returns it, from the session's diagnostic: LSP severity 2
      // is a warning, and anything else is taken as a note. The session and --check must therefore
      // word a finding alike, or the search below fails.
      std::string fixed = std::string(diagnostic["severity"] == 2 ? "warning: " : "note: ") +
                          diagnostic["message"].get<std::string>() + " [" + c.code + "]";
      auto gone = std::find(left.begin(), left.end(), fixed);
      ASSERT_NE(gone, left.end()) << fixed;
      // Removes one copy, so an equal finding elsewhere in the file may stay.
      left.erase(gone);
      std::vector<std::string> added;
      // Copies are counted. With F fixed and G beside it, left is {G}: if F is still reported,
      // after is {F, G} and added holds F; if it went, added is empty. A fix that makes other
      // findings vanish too passes.
      std::set_difference(after.begin(), after.end(), left.begin(), left.end(),
                          std::back_inserter(added));
      EXPECT_EQ(added, std::vector<std::string>{});
    }
  }
}

}  // namespace
