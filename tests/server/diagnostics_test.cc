// Tests of the diagnostics: the findings of --check with their texts and severities, each on
// its name with a code, a second declaration pointing at the first; published when due, and
// the same lines as --check prints for every bundled example.
#include "server/diagnostics.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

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
  // The second LABEL A gets only declared-again, not a second never-jumped-to. CALL A does not
  // find LABEL A, as labels and procedures are looked up apart. The folder holds no GONE.PRJ,
  // which gives the no-file finding.
  client.open(uri, "LABEL A\nLABEL A\nJUMP B\nCALL A\n  JUMP\nEXECUTE GONE.PRJ\nPROCEDURE P\n");
  publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
  std::vector<json> sent = client.take_sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]["method"], "textDocument/publishDiagnostics");
  EXPECT_EQ(sent[0]["params"]["uri"], uri);
  EXPECT_EQ(sent[0]["params"]["version"], 1);
  json again = diagnostic(range(1, 6, 1, 7), 2, "declared-again",
                          "LABEL A: A is already declared on line 1");
  again["relatedInformation"] = {{{"location", {{"uri", uri}, {"range", range(0, 6, 0, 7)}}},
                                  {"message", "first declared here"}}};
  // Arrays compare in order, so the findings must come in the order of the document's lines, 0 to
  // 6.
  json expected = json::array({
      diagnostic(range(0, 6, 0, 7), 3, "never-jumped-to", "LABEL A: no JUMP goes to A"),
      again,
      diagnostic(range(2, 5, 2, 6), 2, "no-label", "JUMP B: no LABEL declares B"),
      diagnostic(range(3, 5, 3, 6), 2, "no-procedure", "CALL A: no PROCEDURE declares A"),
      diagnostic(range(4, 2, 4, 6), 2, "no-name", "JUMP with no name behind it records nothing"),
      diagnostic(range(5, 8, 5, 16), 2, "no-file",
                 "EXECUTE GONE.PRJ: no project file of that name beside this one"),
      diagnostic(range(6, 10, 6, 11), 3, "never-called", "PROCEDURE P: no CALL calls P"),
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

TEST(Diagnostics, AreCutAfterTenThousand) {
  TestSession client;
  client.initialize();
  std::FILE* log = scratch_stream();
  client.log.file = log;
  std::string text;
  for (int i = 0; i < 10005; ++i) text += "JUMP NOWHERE\n";
  client.open("untitled:MANY", text);
  json items = client.request("textDocument/diagnostic",
                              {{"textDocument", {{"uri", "untitled:MANY"}}}})["result"]["items"];
  EXPECT_EQ(items.size(), 10000u);
  EXPECT_EQ(items.back()["range"], range(9999, 5, 9999, 12));
  EXPECT_TRUE(contains(stream_contents(log),
                       "tessavor: diagnostics of untitled:MANY: the first 10000 of 10005 shown\n"));
  std::fclose(log);
}

std::string read_text(const std::string& path) {
  // Binary mode keeps carriage returns, so the server gets the same bytes that the check reads
  // from disk.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// LINE: SEVERITY: TEXT for each line that --check prints, whatever it puts between the file's
// name and the severity.
std::vector<std::string> check_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    // "DEMO.PRJ:3:5: warning: TEXT" has its first colon at 8 and the next at 10, which gives "3",
    // and the tail from ": warning: " makes it "3: warning: TEXT". The file name must hold no
    // colon.
    std::size_t colon = line.find(':');
    std::size_t line_end = line.find(':', colon + 1);
    std::size_t severity = line.find(": warning: ");
    if (severity == std::string::npos) severity = line.find(": note: ");
    // A line with neither mark leaves severity at npos, and substr then throws std::out_of_range,
    // so unexpected output fails the test instead of being passed over.
    lines.push_back(line.substr(colon + 1, line_end - colon - 1) + line.substr(severity));
  }
  return lines;
}

TEST(Diagnostics, AreWhatCheckPrintsForEveryExample) {
  const std::string examples = std::string(TESSAVOR_SOURCE_DIR) + "/examples";
  for (const char* name : {"CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ", "SETUP.PRJ"}) {
    SCOPED_TRACE(name);
    // Run inside the folder with the bare name, so no path comes before the first colon.
    ChildResult check = run_child({"--check", name}, in_directory(examples));
    // Other exit statuses are let through, as this test compares the findings and not how the
    // check ends.
    ASSERT_NE(check.status, -1);
    TestSession client;
    client.initialize();
    std::string uri = uri_of_path(examples + "/" + name);
    client.open(uri, read_text(examples + "/" + name));
    json items = client.request("textDocument/diagnostic",
                                {{"textDocument", {{"uri", uri}}}})["result"]["items"];
    std::vector<std::string> lines;
    for (const json& item : items) {
      lines.push_back(std::to_string(item["range"]["start"]["line"].get<int>() + 1) +
                      (item["severity"] == 2 ? ": warning: " : ": note: ") +
                      item["message"].get<std::string>());
    }
    EXPECT_EQ(lines, check_lines(check.output));
  }
}

}  // namespace
