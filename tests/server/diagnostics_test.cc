// Tests of the diagnostics: the findings of --check with their texts and severities, each on
// its name with a code, a second declaration pointing at the first; published when due, and
// the same lines as --check prints for every bundled example.
#include "server/diagnostics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/file_names.h"
#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// Each test opens text in a TestSession and gets its findings by one of two routes: pushed, by
// calling publish_due_diagnostics with a time and draining the result with take_sent, or pulled,
// by a textDocument/diagnostic request. The time is passed in, so a test can reach a later moment
// without sleeping. Expected items are built as whole JSON objects, so an extra, missing or
// misplaced field fails the comparison. The last test runs the program with --check and brings
// both sides to one line form before comparing them.
json diagnostic(json range, int severity, const char* code, const char* message) {
  return {{"range", range},
          {"severity", severity},
          {"code", code},
          {"source", "tessavor"},
          {"message", message}};
}

TEST(Diagnostics, AreTheFindingsOnTheirNames) {
  TempDir folder;
  std::string uri = uri_of_path(folder.file("T.PRJ"));
  TestSession client;
  client.initialize();
  client.open(uri, "LABEL A\nLABEL A\nJUMP B\nCALL A\n  JUMP\nEXECUTE GONE.PRJ\nPROCEDURE P\n");
  publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
  std::vector<json> sent = client.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(sent[0]["params"]["uri"], uri);
  EXPECT_EQ(sent[0]["params"]["version"], 1);
  json again =
      diagnostic(range(1, 6, 1, 7), 2, "TSV104", "LABEL A: A is already declared on line 1");
  again["relatedInformation"] = {{{"location", {{"uri", uri}, {"range", range(0, 6, 0, 7)}}},
                                  {"message", "first declared here"}}};
  json expected = json::array({
      diagnostic(range(0, 6, 0, 7), 3, "TSV301", "LABEL A: no JUMP goes to A"),
      again,
      diagnostic(range(2, 5, 2, 6), 2, "TSV102", "JUMP B: no LABEL declares B"),
      diagnostic(range(3, 5, 3, 6), 2, "TSV103", "CALL A: no PROCEDURE declares A"),
      diagnostic(range(4, 2, 4, 6), 2, "TSV101", "JUMP with no name behind it records nothing"),
      diagnostic(range(5, 8, 5, 16), 2, "TSV201",
                 "EXECUTE GONE.PRJ: no project file of that name beside this one"),
      diagnostic(range(6, 10, 6, 11), 3, "TSV302", "PROCEDURE P: no CALL calls P"),
  });
  EXPECT_EQ(sent[0]["params"]["diagnostics"], expected);
  // Pulled, the same items.
  json pulled = client.request("textDocument/diagnostic", {{"textDocument", {{"uri", uri}}}});
  EXPECT_EQ(pulled["result"]["kind"], "full");
  EXPECT_EQ(pulled["result"]["items"], expected);
}

TEST(Diagnostics, WaitForAPauseInTheTyping) {
  TestSession client;
  client.initialize();
  // The pause that must follow a change before its findings are sent.
  client.session.debounce = std::chrono::milliseconds(50);
  const std::string uri = "untitled:Untitled-1";
  client.open(uri, "JUMP A\n");
  auto now = std::chrono::steady_clock::now();
  publish_due_diagnostics(client.session, now);
  EXPECT_EQ(client.take_sent().size(), 1u);  // a document just opened shows its problems at once
  // A change without a range replaces the whole text. The new text declares A and jumps to it, so
  // nothing is left to report.
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", 2}}},
                                           {"contentChanges", {{{"text", "LABEL A\nJUMP A\n"}}}}});
  // Called right after the change, within the 50 ms, this sends nothing and returns the time at
  // which the document falls due.
  auto due = publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
  EXPECT_TRUE(client.take_sent().empty());
  EXPECT_GT(due, now);
  // The due time itself is handed in as the present, so reaching it is enough.
  publish_due_diagnostics(client.session, due);
  std::vector<json> sent = client.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["version"], 2);
  // An empty list is still sent: a publication replaces the one before it, and without this one
  // the client would go on showing the missing label.
  EXPECT_EQ(sent[0]["params"]["diagnostics"], json::array());
  // Closed, its problems are cleared.
  client.notify("textDocument/didClose", {{"textDocument", {{"uri", uri}}}});
  // The close sends this by itself, with no call of publish_due_diagnostics in between.
  sent = client.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["params"]["diagnostics"], json::array());
}

// Pushed diagnostics stop for a message at any of their looks, stay due, and are made whole
// once it is answered; the looks come before they begin and between their steps.
TEST(Diagnostics, GiveWayToAMessageAndFollowIt) {
  for (int free_looks : {0, 1, 2}) {
    SCOPED_TRACE(free_looks);
    TestSession client;
    client.initialize();
    client.open("untitled:A", "JUMP NOWHERE\n");
    int looks = 0;
    client.session.hooks.message_waiting = [&] { return ++looks > free_looks; };
    auto now = std::chrono::steady_clock::now();
    EXPECT_EQ(publish_due_diagnostics(client.session, now), now);
    EXPECT_TRUE(client.take_sent().empty());
    EXPECT_GT(looks, free_looks);
    client.session.hooks.message_waiting = [] { return false; };
    publish_due_diagnostics(client.session, now);
    std::vector<json> sent = client.take_sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["params"]["diagnostics"].size(), 1u);
  }
}

// eglot takes seconds to show a few thousand: the cap is a few hundred unless the client sets
// it in its initialization options.
TEST(Diagnostics, AreCutAtTheLimitTheClientSets) {
  struct Case {
    const char* what;
    json options;  // initializationOptions, or null for none
    std::size_t shown;
  } cases[] = {
      {"no options", nullptr, 500},
      {"options without the limit", {{"other", 1}}, 500},
      {"a lower limit", {{"maxDiagnostics", 20}}, 20},
      {"a higher limit", {{"maxDiagnostics", 1200}}, 1200},
      {"a limit past ten thousand", {{"maxDiagnostics", 50000}}, 10000},
  };
  std::string text;
  for (int i = 0; i < 10005; ++i) text += "JUMP NOWHERE\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSession client;
    json params = {{"capabilities", json::object()}};
    if (!c.options.is_null()) params["initializationOptions"] = c.options;
    EXPECT_TRUE(client.request("initialize", params).contains("result"));
    client.notify("initialized", json::object());
    std::FILE* log = scratch_stream();
    client.log.file = log;
    client.open("untitled:MANY", text);
    json items = client.request("textDocument/diagnostic",
                                {{"textDocument", {{"uri", "untitled:MANY"}}}})["result"]["items"];
    ASSERT_EQ(items.size(), c.shown);
    int last = static_cast<int>(c.shown) - 1;
    EXPECT_EQ(items.back()["range"], range(last, 5, last, 12));
    EXPECT_TRUE(
        contains(stream_contents(log), "tessavor: diagnostics of untitled:MANY: the first " +
                                           std::to_string(c.shown) + " of 10005 shown\n"))
        << stream_contents(log);
    std::fclose(log);
  }
}

TEST(Diagnostics, RefuseALimitThatIsNoPositiveNumber) {
  for (const json& limit : {json(0), json(-3), json("100"), json(2.5)}) {
    SCOPED_TRACE(limit.dump());
    TestSession client;
    json response = client.request(
        "initialize",
        {{"capabilities", json::object()}, {"initializationOptions", {{"maxDiagnostics", limit}}}});
    EXPECT_EQ(response["error"]["code"], -32602);
    EXPECT_TRUE(contains(response["error"]["message"].get<std::string>(),
                         "params.initializationOptions.maxDiagnostics must be "))
        << response;
  }
}

std::string read_text(const std::string& path) {
  // Binary mode keeps carriage returns, so the server gets the same bytes that the check reads
  // from disk.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// LINE:COLUMN: SEVERITY: TEXT [CODE] for each line that --check prints for `name`.
std::vector<std::string> check_lines(const std::string& output, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) lines.push_back(line.substr(name.size() + 1));
  return lines;
}

// The examples' folder holds a declarations file, which --check and the server both read.
TEST(Diagnostics, AreWhatCheckPrintsForEveryExample) {
  const std::string examples = std::string(TESSAVOR_SOURCE_DIR) + "/examples";
  for (const char* name : {"CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ", "SETUP.PRJ"}) {
    SCOPED_TRACE(name);
    ChildResult check = run_child({"--check", name}, in_directory(examples));
    ASSERT_NE(check.status, -1);
    TestSession client;
    client.initialize();
    std::string uri = uri_of_path(examples + "/" + name);
    client.open(uri, read_text(examples + "/" + name));
    EXPECT_EQ(diagnostic_lines(pulled_diagnostics(client, uri)), check_lines(check.output, name));
  }
}

// Lines put together at random from the keywords and what stands around them in scripts: glued,
// at a line's end, behind COMMAND, behind a tab, guarded, in remarks and suppressions.
std::string keyword_lines(int count) {
  static const char* const kPieces[] = {
      "JUMP",
      "CALL",
      "EXECUTE",
      "TRANSFER",
      "LABEL",
      "PROCEDURE",
      "COMMAND",
      "COMMANDS",
      "MESSAGE",
      "X",
      "COMMAND.COM /C",
      "RUN",
      "$V",
      "%1",
      "A.PRJ",
      "'",
      "tessavor disable=TSV101",
      "COMMENT",
      "jump",
      "Call",
  };
  static const char* const kJoints[] = {" ", "\t", "", "  "};
  std::uint64_t state = 0x9E3779B97F4A7C15ULL;
  auto below = [&state](std::uint64_t bound) {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return (state * 2685821657736338717ULL >> 33) % bound;
  };
  std::string text;
  for (int line = 0; line < count; ++line) {
    std::uint64_t pieces = 1 + below(5);
    for (std::uint64_t i = 0; i < pieces; ++i) {
      if (i > 0) text += kJoints[below(std::size(kJoints))];
      text += kPieces[below(std::size(kPieces))];
    }
    text += below(4) == 0 ? " \n" : "\n";
  }
  return text;
}

// The lines with the column of each keyword with no name left out: --check places it where the
// name would stand, the server on the keyword.
std::vector<std::string> without_keyword_columns(std::vector<std::string> lines) {
  const std::string no_name = "[TSV101]";
  for (std::string& line : lines) {
    if (line.size() < no_name.size() ||
        line.compare(line.size() - no_name.size(), no_name.size(), no_name) != 0) {
      continue;
    }
    std::size_t first = line.find(':');
    line.erase(first, line.find(':', first + 1) - first);
  }
  return lines;
}

// --check and the server take their findings from one function: on every generated file, the
// three lines once told apart among them, they tell the same.
TEST(Diagnostics, AreWhatCheckPrintsForEveryGeneratedFile) {
  TempDir folder;
  struct Generated {
    std::string name;
    std::string text;
  };
  std::vector<Generated> files = {
      {"DOS.PRJ", "COMMAND.COM /C jump\nCOMMAND\tCOPY CALL\nCOMMANDS X JUMP\nRUNCOMMAND JUMP\n"},
      {"KEYWORDS.PRJ", keyword_lines(3000)},
  };
  for (const char* kind :
       {"typical", "report", "listing", "scripts", "ascending", "shuffled", "distinct", "dense",
        "long", "repeat", "colliding", "random", "suppressions", "remarks"}) {
    ChildOptions generator;
    generator.program = TESSAVOR_MAKE_CORPUS;
    std::string name = std::string("GEN") + std::to_string(files.size()) + ".PRJ";
    ChildResult made = run_child({kind, "300", folder.file(name)}, generator);
    ASSERT_EQ(made.status, 0) << made.errors;
    files.push_back({name, read_text(folder.file(name))});
  }
  for (const Generated& file : files) {
    SCOPED_TRACE(file.name);
    write_file(folder.file(file.name), file.text);
    ChildResult check = run_child({"--check", file.name}, in_directory(folder.path()));
    ASSERT_NE(check.status, -1);
    TestSession client;
    // The most diagnostics a client may ask for, so that none are cut.
    client.request("initialize", {{"capabilities", json::object()},
                                  {"initializationOptions", {{"maxDiagnostics", 10000}}}});
    client.notify("initialized", json::object());
    std::string uri = uri_of_path(folder.file(file.name));
    client.open(uri, file.text);
    std::vector<std::string> checked = check_lines(check.output, file.name);
    ASSERT_LT(checked.size(), 10000u);
    EXPECT_EQ(without_keyword_columns(diagnostic_lines(pulled_diagnostics(client, uri))),
              without_keyword_columns(checked));
  }
}

// A suppression in a remark and the folder's declarations file silence findings as in --check;
// a declarations file that is wrong is the one diagnostic, an error, as --check tells it.
TEST(Diagnostics, FollowTheSuppressionsAndTheDeclarationsFile) {
  TempDir folder;
  const std::string text =
      "' tessavor disable=TSV103\nCALL PRINTLIST\nCALL OTHER\nJUMP SCHEDULER\n"
      "' tessavor disable=TSV999\nJUMP X\n";
  write_file(folder.file("A.PRJ"), text);
  write_file(folder.file("tessavor.decl"), "label SCHEDULER\n");
  ChildResult check = run_child({"--check", "A.PRJ"}, in_directory(folder.path()));
  std::string uri = uri_of_path(folder.file("A.PRJ"));
  {
    TestSession client;
    client.initialize();
    client.open(uri, text);
    std::vector<std::string> lines = diagnostic_lines(pulled_diagnostics(client, uri));
    EXPECT_EQ(lines, check_lines(check.output, "A.PRJ"));
    EXPECT_EQ(lines.size(), 3u);  // CALL OTHER, the unknown code, and JUMP X
  }
  // A folder of one program: the document is checked as --check checks it alone.
  write_file(folder.file("tessavor.decl"), "project\nlabel SCHEDULER\n");
  {
    write_file(folder.file("A.PRJ"), text + "PROCEDURE UNUSED\n");
    ChildResult in_program = run_child({"--check", "A.PRJ"}, in_directory(folder.path()));
    TestSession client;
    client.initialize();
    client.open(uri, text + "PROCEDURE UNUSED\n");
    EXPECT_EQ(diagnostic_lines(pulled_diagnostics(client, uri)),
              check_lines(in_program.output, "A.PRJ"));
  }
  write_file(folder.file("tessavor.decl"), "nonsense here\n");
  ChildResult broken = run_child({"--check", folder.file("A.PRJ")});
  EXPECT_EQ(broken.status, 2);
  TestSession client;
  client.initialize();
  client.open(uri, text);
  json items = pulled_diagnostics(client, uri);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0]["severity"], 1);
  // The same text, the file named as each was given it: on Windows the names' letter case and
  // separators may differ.
  std::string message = items[0]["message"].get<std::string>() + "\n";
  const std::string where = ":1:1: error: ";
  ASSERT_NE(message.find(where), std::string::npos) << message;
  ASSERT_NE(broken.errors.find(where), std::string::npos) << broken.errors;
  EXPECT_EQ(message.substr(message.find(where)), broken.errors.substr(broken.errors.find(where)));
  EXPECT_TRUE(ends_with(upper_case_ascii(message.substr(0, message.find(where))), "TESSAVOR.DECL"))
      << message;
}

// The declarations file that governs a document is found as --check finds it: upward from the
// document's folder, no higher than a folder that holds .git.
TEST(Diagnostics, FindTheDeclarationsFileUpwardAsTheCheckDoes) {
  struct Case {
    const char* what;
    const char* repository;  // the folder that holds .git, or null
    std::size_t diagnostics;
  } cases[] = {
      {"the file two folders above governs", nullptr, 0},
      {"a repository between them hides it", "a/", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir top;
    std::filesystem::create_directories(top.file("a/b"));
    write_file(top.file("tessavor.decl"), "label SCHEDULER\n");
    if (c.repository != nullptr) {
      std::filesystem::create_directory(top.file(std::string(c.repository) + ".git"));
    }
    const std::string text = "JUMP SCHEDULER\n";
    write_file(top.file("a/b/A.PRJ"), text);
    ChildResult check = run_child({"--check", "a/b/A.PRJ"}, in_directory(top.path()));
    TestSession client;
    client.initialize();
    std::string uri = uri_of_path(top.file("a/b/A.PRJ"));
    client.open(uri, text);
    std::vector<std::string> lines = diagnostic_lines(pulled_diagnostics(client, uri));
    EXPECT_EQ(lines, check_lines(check.output, "a/b/A.PRJ"));
    EXPECT_EQ(lines.size(), c.diagnostics);
  }
}

}  // namespace
