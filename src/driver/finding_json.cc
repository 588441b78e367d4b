// The findings as JSON and as SARIF 2.1.0. Each finding is dumped on its own, so that a check of
// many files streams its document as the gcc lines stream; a byte of a file name or a text that
// is not UTF-8 is dumped as U+FFFD, so that the document stays valid JSON.
#include "driver/finding_json.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "checks/code_pages.h"
#include "platform/file_names.h"
#include "server/file_uri.h"

using Json = nlohmann::ordered_json;  // the members in the order written, as a reader expects

namespace {

constexpr const char* kToolName = "tessavor";
constexpr const char* kSarifSchema =
    "https://docs.oasis-open.org/sarif/sarif/v2.1.0/errata01/os/schemas/sarif-schema-2.1.0.json";
constexpr const char* kSarifVersion = "2.1.0";
constexpr const char* kSourceRoot = "%SRCROOT%";  // the current folder, the relative URIs' base

void append_dump(std::string& text, const Json& value) {
  text += value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

const char* severity_name(Problem problem) {
  return severity_of(problem) == Severity::warning ? "warning" : "note";
}

// The column just past the name; the place itself for a keyword with no name and for the
// byte-order mark, which have none.
std::int64_t end_column(const Finding& finding) {
  return finding.place.column + static_cast<std::int64_t>(finding.name.size());
}

bool has_related(const Finding& finding) { return finding.related.line > 0; }

// A file as SARIF names it: relative to the current folder, or a file: URI when rooted.
Json artifact_location(std::string_view file) {
  std::string path(file);
  if (is_rooted_path(path)) return {{"uri", uri_of_path(path)}};
  return {{"uri", relative_uri_of_path(path)}, {"uriBaseId", kSourceRoot}};
}

Json physical_location(const Place& place, std::int64_t end) {
  return {{"artifactLocation", artifact_location(place.file)},
          {"region",
           {{"startLine", place.line},
            {"startColumn", place.column},
            {"endLine", place.line},
            {"endColumn", end}}}};
}

Json rule(const CodePage& page) {
  return {{"id", page.code},
          {"shortDescription", {{"text", page.title}}},
          {"fullDescription", {{"text", page.meaning}}},
          {"help", {{"text", page.fix}}},
          {"defaultConfiguration",
           {{"level", page.severity == Severity::warning ? "warning" : "note"}}}};
}

}  // namespace

bool have_json_formats() { return true; }

std::string current_folder_uri() {
  std::error_code error;
  std::filesystem::path folder = std::filesystem::current_path(error);
  if (error) return {};
  std::u8string name = folder.u8string();
  std::string uri = uri_of_path(std::string(name.begin(), name.end()));
  if (uri.back() != '/') uri += '/';
  return uri;
}

void append_json_head(std::string& text) {
  text += "{\"tool\":";
  append_dump(text, Json{{"name", kToolName}, {"version", TESSAVOR_VERSION}});
  text += ",\"findings\":[";
}

void append_json_finding(std::string& text, const Finding& finding) {
  Json item = {{"file", finding.place.file},
               {"line", finding.place.line},
               {"column", finding.place.column},
               {"endColumn", end_column(finding)},
               {"severity", severity_name(finding.problem)},
               {"code", code_of(finding.problem)},
               {"text", finding_text(finding)}};
  if (has_related(finding)) {
    item["related"] = {{"file", finding.related.file},
                       {"line", finding.related.line},
                       {"column", finding.related.column},
                       {"text", related_text(finding.problem)}};
  }
  append_dump(text, item);
}

void append_json_tail(std::string& text) { text += "]}\n"; }

void append_sarif_head(std::string& text, const std::string& base_uri) {
  Json rules = Json::array();
  for (const CodePage& page : code_pages()) rules.push_back(rule(page));
  text += "{\"$schema\":";
  append_dump(text, kSarifSchema);
  text += ",\"version\":";
  append_dump(text, kSarifVersion);
  text += ",\"runs\":[{\"tool\":";
  append_dump(text, Json{{"driver",
                          {{"name", kToolName}, {"version", TESSAVOR_VERSION}, {"rules", rules}}}});
  if (!base_uri.empty()) {
    text += ",\"originalUriBaseIds\":";
    append_dump(text, Json{{kSourceRoot, {{"uri", base_uri}}}});
  }
  text += ",\"results\":[";
}

void append_sarif_result(std::string& text, const Finding& finding,
                         const SilencedFinding* silenced) {
  auto index = static_cast<std::size_t>(finding.problem);
  Json result = {
      {"ruleId", code_of(finding.problem)},
      {"ruleIndex", index},
      {"level", severity_name(finding.problem)},
      {"message", {{"text", finding_text(finding)}}},
      {"locations", Json::array({{{"physicalLocation",
                                   physical_location(finding.place, end_column(finding))}}})}};
  if (has_related(finding)) {
    std::int64_t end = finding.related.column + static_cast<std::int64_t>(finding.name.size());
    result["relatedLocations"] =
        Json::array({{{"id", 0},
                      {"physicalLocation", physical_location(finding.related, end)},
                      {"message", {{"text", related_text(finding.problem)}}}}});
  }
  if (silenced != nullptr) {
    // A remark line is in the file; the declarations file's disable entry lies outside it.
    Json kinds = Json::array();
    if (silenced->in_source) kinds.push_back({{"kind", "inSource"}});
    if (silenced->by_folder) kinds.push_back({{"kind", "external"}});
    result["suppressions"] = kinds;
  }
  append_dump(text, result);
}

void append_sarif_tail(std::string& text) { text += "]}]}\n"; }
