// Tests of what changes outside the open documents: their diagnostics told again when a watched
// file changes or any document is saved, and the watch the server asks the client for.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/file_uri.h"
#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// The codes of the diagnostics last published for `uri` among `sent`; "none" when none were.
std::string published_codes(const std::vector<json>& sent, const std::string& uri) {
  // Each code is followed by a space, so an empty string means that a publication without
  // diagnostics was sent, while "none" means that nothing was sent for the document.
  std::string codes = "none";
  for (const json& message : sent) {
    if (message.value("method", "") != "textDocument/publishDiagnostics") continue;
    if (message["params"]["uri"] != uri) continue;
    // Starts afresh at each publication, since a later one replaces the one before it.
    codes.clear();
    for (const json& item : message["params"]["diagnostics"]) {
      codes += item["code"].get<std::string>() + " ";
    }
  }
  return codes;
}

json watched_change(const std::string& path) {
  // Type 1 is the protocol's number for a created file.
  return {{"changes", {{{"uri", uri_of_path(path)}, {"type", 1}}}}};
}

// Document A starts with two faults: its EXECUTE names a missing file (TSV201) and its JUMP a
// label declared nowhere (TSV102). Each case supplies one of the two, so exactly the other code
// must remain.
TEST(WatchedFiles, TellTheDiagnosticsOfEveryOpenDocumentAgain) {
  struct Case {
    const char* what;
    const char* file;  // written before the notification
    const char* text;
    bool by_save;  // the other document is saved, rather than the file's creation watched
    const char* codes;
  } cases[] = {
      {"a target appears", "GONE.PRJ", "LABEL X\n", false, "TSV102 "},
      {"the declarations file appears", "tessavor.decl", "label OUTSIDE\n", false, "TSV201 "},
      {"a target appears and another document is saved", "GONE.PRJ", "LABEL X\n", true, "TSV102 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    std::string a = uri_of_path(folder.file("A.PRJ"));
    std::string b = uri_of_path(folder.file("B.PRJ"));
    TestSession client;
    client.initialize();
    client.open(a, "EXECUTE GONE.PRJ\nJUMP OUTSIDE\n");
    client.open(b, "LABEL B\nJUMP B\n");
    publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
    // Checks the state before the change and also empties what was sent, so that the checks below
    // see only what the change brought about.
    ASSERT_EQ(published_codes(client.take_sent(), a), "TSV201 TSV102 ");
    write_file(folder.file(c.file), c.text);
    if (c.by_save) {
      // The saved document is B, while the new file matters to A: a save must renew the
      // diagnostics of the other open documents too.
      client.notify("textDocument/didSave", {{"textDocument", {{"uri", b}}}});
    } else {
      client.notify("workspace/didChangeWatchedFiles", watched_change(folder.file(c.file)));
    }
    publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
    std::vector<json> sent = client.take_sent();
    EXPECT_EQ(published_codes(sent, a), c.codes);
    // An empty string and not "none": B is published again although nothing about it changed.
    EXPECT_EQ(published_codes(sent, b), "");
  }
}

// A client that pulls the diagnostics is asked to pull them again.
TEST(WatchedFiles, AskAPullingClientToPullAgain) {
  TempDir folder;
  for (bool refreshes : {true, false}) {
    SCOPED_TRACE(refreshes);
    TestSession client;
    // Announcing textDocument/diagnostic marks the client as one that pulls.
    json capabilities = {{"textDocument", {{"diagnostic", json::object()}}}};
    if (refreshes) capabilities["workspace"]["diagnostics"]["refreshSupport"] = true;
    client.request("initialize", {{"capabilities", capabilities}});
    client.notify("initialized", json::object());
    client.open(uri_of_path(folder.file("A.PRJ")), "EXECUTE GONE.PRJ\n");
    client.take_sent();
    // GONE.PRJ is never written; the notification alone must bring the refresh.
    client.notify("workspace/didChangeWatchedFiles", watched_change(folder.file("GONE.PRJ")));
    publish_due_diagnostics(client.session, std::chrono::steady_clock::now());
    std::vector<std::string> methods;
    for (const json& message : client.take_sent()) methods.push_back(message.value("method", ""));
    // All methods sent are compared, so this also shows that no diagnostics are pushed to a client
    // that pulls, whether or not it can refresh.
    EXPECT_EQ(methods, refreshes ? std::vector<std::string>{"workspace/diagnostic/refresh"}
                                 : std::vector<std::string>{});
  }
}

// The watch covers the declarations file in both its spellings, beside the project files.
TEST(WatchedFiles, AreRegisteredWhenTheClientLetsTheServer) {
  struct Case {
    const char* what;
    json capabilities;
    bool registers;
  } cases[] = {
      {"dynamic registration",
       {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", true}}}}}},
       true},
      {"no dynamic registration",
       {{"workspace", {{"didChangeWatchedFiles", {{"dynamicRegistration", false}}}}}},
       false},
      {"nothing said", json::object(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestSession client;
    // The messages are sent one by one because TestSession::initialize offers no such capability
    // and throws away what the server sends after initialized, which is where the registration is.
    client.request("initialize", {{"capabilities", c.capabilities}});
    client.notify("initialized", json::object());
    std::vector<json> registrations;
    for (const json& message : client.take_sent()) {
      if (message.value("method", "") == "client/registerCapability") {
        // Registering is a request to the client, so it needs an id that the client can answer.
        EXPECT_TRUE(message.contains("id"));
        for (const json& one : message["params"]["registrations"]) registrations.push_back(one);
      }
    }
    if (!c.registers) {
      EXPECT_TRUE(registrations.empty());
      continue;
    }
    ASSERT_EQ(registrations.size(), 1u);
    EXPECT_EQ(registrations[0]["method"], "workspace/didChangeWatchedFiles");
    std::vector<std::string> globs;
    for (const json& watcher : registrations[0]["registerOptions"]["watchers"]) {
      globs.push_back(watcher["globPattern"]);
    }
    // The extension is listed in lower and upper case only, so a client that matches case exactly
    // does not report a file named a.Prj.
    EXPECT_EQ(globs,
              (std::vector<std::string>{"**/*.{prj,PRJ}", "**/tessavor.decl", "**/TESSAVOR.DECL"}));
  }
}

}  // namespace
