// The manual's LANGUAGE SERVER section against the initialize answer: every request and
// notification that the capabilities announce is named there, and every request it lists as an
// item is one the server announces.
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

#include "server/server_harness.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

// The section of `page` that begins with `heading`, up to the next section.
std::string section_of(const std::string& page, const std::string& heading) {
  std::size_t begin = page.find(".SH " + heading + "\n");
  if (begin == std::string::npos) return "";
  std::size_t end = page.find("\n.SH ", begin + 1);
  return page.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

bool is_true(const json& options, const char* member) {
  return options.is_object() && options.contains(member) && options[member] == true;
}

// The methods one capability announces, by the protocol's naming: fooProvider answers
// textDocument/foo (workspaceSymbolProvider workspace/symbol), and its options name the
// further requests. A capability or an option of its own that this does not know goes to
// `unknown`, so that a new one is documented and taught here.
void add_methods(const std::string& key, const json& value, std::set<std::string>& methods,
                 std::set<std::string>& unknown) {
  const std::string kProvider = "Provider";
  if (key == "positionEncoding") return;
  if (key == "textDocumentSync") {
    if (is_true(value, "openClose"))
      methods.insert({"textDocument/didOpen", "textDocument/didClose"});
    if (value.value("change", 0) > 0) methods.insert("textDocument/didChange");
    if (value.contains("save")) methods.insert("textDocument/didSave");
    return;
  }
  if (key == "workspace") {
    if (is_true(value["workspaceFolders"], "changeNotifications"))
      methods.insert("workspace/didChangeWorkspaceFolders");
    return;
  }
  if (key == "callHierarchyProvider") {
    // One capability, three requests: the protocol's names do not follow from the key.
    if (value == true) {
      methods.insert({"textDocument/prepareCallHierarchy", "callHierarchy/incomingCalls",
                      "callHierarchy/outgoingCalls"});
    }
    return;
  }
  if (key.size() <= kProvider.size() || !key.ends_with(kProvider)) {
    unknown.insert(key);
    return;
  }
  std::string feature = key.substr(0, key.size() - kProvider.size());
  std::string method = "textDocument/" + feature;
  if (feature.starts_with("workspace")) {
    std::string rest = feature.substr(9);
    rest[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
    method = "workspace/" + rest;
  }
  if (!value.is_object()) {
    if (value == true) methods.insert(method);
    return;
  }
  bool parts = false;
  for (const auto& [option, setting] : value.items()) {
    if (setting != true) continue;  // a legend, trigger characters, a feature left out
    if (option == "prepareProvider") {
      std::string prepared = feature;
      prepared[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(prepared[0])));
      methods.insert("textDocument/prepare" + prepared);
    } else if (option == "full" || option == "range") {
      methods.insert(method + "/" + option);
      parts = true;
    } else if (option != "interFileDependencies") {
      unknown.insert(key + "." + option);
    }
  }
  if (!parts) methods.insert(method);
}

TEST(ServerManual, NamesExactlyWhatInitializeAnnounces) {
  TestSession client;
  json answer = client.request("initialize", {{"capabilities", json::object()}});
  const json& capabilities = answer["result"]["capabilities"];
  ASSERT_TRUE(capabilities.is_object()) << answer.dump();
  std::set<std::string> methods;
  std::set<std::string> unknown;
  for (const auto& [key, value] : capabilities.items()) add_methods(key, value, methods, unknown);
  for (const std::string& key : unknown)
    ADD_FAILURE() << "a capability this test does not know: " << key;

  std::string section = section_of(read_file(std::string(TESSAVOR_SOURCE_DIR) + "/man/tessavor.1"),
                                   "LANGUAGE SERVER");
  ASSERT_NE(section, "");
  for (const std::string& method : methods) {
    SCOPED_TRACE(method);
    // As a word of its own: textDocument/semanticTokens/full does not name .../semanticTokens.
    std::regex named("(^|[ \n])" + method + "([ \n,.;)]|$)");
    EXPECT_TRUE(std::regex_search(section, named)) << "the manual does not name " << method;
  }
  std::regex item("\n\\.T[PQ]\n\\.B ([^ \n]+)\n");
  for (std::sregex_iterator at(section.begin(), section.end(), item), end; at != end; ++at) {
    std::string listed = (*at)[1];
    SCOPED_TRACE(listed);
    EXPECT_EQ(methods.count(listed), 1u)
        << "the manual lists a request the server does not announce";
  }
}

}  // namespace
