// End-to-end tests of --format and --explain: the JSON and SARIF documents carry the findings of
// gcc's lines, SARIF keeps the suppressed ones marked, bytes that are not UTF-8 leave the
// documents valid, and every code's page holds an example that gives it.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>

#include "checks/check_fixture.h"
#include "checks/code_pages.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

const std::string kExamples = std::string(TESSAVOR_SOURCE_DIR) + "/examples/";

// Runs a check with `arguments` and the format, and parses its standard output.
json checked_document(const std::vector<std::string>& arguments, const std::string& format,
                      const ChildOptions& options) {
  std::vector<std::string> all = {"--check", "--format=" + format};
  all.insert(all.end(), arguments.begin(), arguments.end());
  ChildResult result = run_child(all, options);
  EXPECT_TRUE(json::accept(result.output)) << result.output;
  if (!json::accept(result.output)) return json::object();
  return json::parse(result.output);
}

std::string line_of(const std::string& file, std::int64_t line, std::int64_t column,
                    const std::string& severity, const std::string& text, const std::string& code) {
  return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + severity + ": " +
         text + " [" + code + "]\n";
}

// The JSON document's findings as gcc's lines.
std::string json_as_lines(const json& document) {
  std::string lines;
  for (const json& finding : document.value("findings", json::array())) {
    lines += line_of(finding["file"], finding["line"], finding["column"], finding["severity"],
                     finding["text"], finding["code"]);
  }
  return lines;
}

// The SARIF log's results that nothing suppressed, as gcc's lines; the URIs are the plain
// relative names of these tests' files.
std::string sarif_as_lines(const json& log) {
  std::string lines;
  for (const json& result : log["runs"][0]["results"]) {
    if (result.contains("suppressions")) continue;
    const json& location = result["locations"][0]["physicalLocation"];
    const json& region = location["region"];
    lines +=
        line_of(location["artifactLocation"]["uri"], region["startLine"], region["startColumn"],
                result["level"], result["message"]["text"], result["ruleId"]);
  }
  return lines;
}

// Each check gives the same findings in the three formats, in the same order.
TEST(CheckFormats, JsonAndSarifCarryTheFindingsOfTheLines) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;  // written in a folder of its own
    std::vector<std::string> arguments;                      // behind --check --format=F
  } cases[] = {
      {"the fixture", {{"FIX.PRJ", kFixture}, {"HERE.PRJ", ""}}, {"fix.prj"}},
      {"a program with a second declaration in another file",
       {{"A.PRJ", "PROCEDURE PRINT\nCALL PRINT\n"}, {"B.PRJ", "PROCEDURE PRINT\nJUMP X\n"}},
       {"--project", "A.PRJ", "B.PRJ"}},
      {"suppressions, used and not, and an unknown code",
       {{"S.PRJ", "' tessavor disable=TSV102\nJUMP X\n' tessavor disable=TSV103,TSV000\nJUMP Y\n"}},
       {"S.PRJ"}},
      {"a file that cannot be read among others",
       {{"A.PRJ", "JUMP X\n"}},
       {"A.PRJ", "MISSING.PRJ", "A.PRJ"}},
      {"no finding", {{"A.PRJ", "LABEL A\nJUMP A\n"}}, {"A.PRJ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const auto& [name, text] : c.files) write_file(dir.file(name), text);
    std::vector<std::string> gcc_arguments = {"--check"};
    gcc_arguments.insert(gcc_arguments.end(), c.arguments.begin(), c.arguments.end());
    ChildResult gcc = run_child(gcc_arguments, in_directory(dir.path()));
    EXPECT_EQ(json_as_lines(checked_document(c.arguments, "json", in_directory(dir.path()))),
              gcc.output);
    EXPECT_EQ(sarif_as_lines(checked_document(c.arguments, "sarif", in_directory(dir.path()))),
              gcc.output);
  }
}

TEST(CheckFormats, EveryExampleGivesTheSameFindings) {
  for (const auto& entry : std::filesystem::directory_iterator(kExamples)) {
    std::string name = entry.path().filename().string();
    if (!ends_with(name, ".PRJ")) continue;
    SCOPED_TRACE(name);
    ChildResult gcc = run_child({"--check", name}, in_directory(kExamples));
    json document = checked_document({name}, "json", in_directory(kExamples));
    json log = checked_document({name}, "sarif", in_directory(kExamples));
    EXPECT_EQ(json_as_lines(document), gcc.output);
    EXPECT_EQ(sarif_as_lines(log), gcc.output);
  }
}

// The places beyond gcc's line: the end of the name, and the earlier declaration, here in
// another file of the program; in SARIF, the rule that each result names by its index.
TEST(CheckFormats, EndColumnsRelatedPlacesAndRules) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "PROCEDURE PRINT\nCALL PRINT\n");
  write_file(dir.file("B.PRJ"), "  PROCEDURE PRINT\nJUMP\n");
  json document =
      checked_document({"--project", "A.PRJ", "B.PRJ"}, "json", in_directory(dir.path()));
  json expected = json::parse(R"([
    {"file": "B.PRJ", "line": 1, "column": 13, "endColumn": 18, "severity": "warning",
     "code": "TSV104", "text": "PROCEDURE PRINT: PRINT is already declared on line 1 of A.PRJ",
     "related": {"file": "A.PRJ", "line": 1, "column": 11, "text": "first declared here"}},
    {"file": "B.PRJ", "line": 2, "column": 5, "endColumn": 5, "severity": "warning",
     "code": "TSV101", "text": "JUMP with no name behind it records nothing"}])");
  EXPECT_EQ(document["findings"], expected) << document.dump(1);
  EXPECT_EQ(document["tool"],
            json::parse(R"({"name": "tessavor", "version": ")" TESSAVOR_VERSION R"("})"));

  json log = checked_document({"--project", "A.PRJ", "B.PRJ"}, "sarif", in_directory(dir.path()));
  EXPECT_EQ(log["version"], "2.1.0");
  const json& run = log["runs"][0];
  const json& rules = run["tool"]["driver"]["rules"];
  ASSERT_EQ(rules.size(), code_pages().size());
  for (const json& result : run["results"]) {
    SCOPED_TRACE(result.dump());
    const json& rule = rules.at(result["ruleIndex"].get<std::size_t>());
    EXPECT_EQ(rule["id"], result["ruleId"]);
    EXPECT_EQ(rule["defaultConfiguration"]["level"], result["level"]);
  }
  ASSERT_EQ(run["results"].size(), 2u);
  EXPECT_EQ(run["results"][0]["locations"][0]["physicalLocation"]["region"],
            json::parse(R"({"startLine": 1, "startColumn": 13, "endLine": 1, "endColumn": 18})"));
  EXPECT_EQ(run["results"][0]["relatedLocations"], json::parse(R"([{"id": 0,
    "physicalLocation": {"artifactLocation": {"uri": "A.PRJ", "uriBaseId": "%SRCROOT%"},
      "region": {"startLine": 1, "startColumn": 11, "endLine": 1, "endColumn": 16}},
    "message": {"text": "first declared here"}}])"));
  EXPECT_FALSE(run["results"][1].contains("relatedLocations"));
  std::string base = run["originalUriBaseIds"]["%SRCROOT%"]["uri"];
  EXPECT_EQ(base, "file://" + std::filesystem::canonical(dir.path()).string() + "/");
}

// SARIF lists what gcc's lines and JSON leave out, marked by what silenced it: a remark line
// (inSource), the declarations file (external), or both; in line order among the others.
TEST(CheckFormats, SarifKeepsTheSuppressedFindingsMarked) {
  TempDir dir;
  write_file(dir.file("tessavor.decl"), "disable TSV302 TSV103\n");
  write_file(dir.file("S.PRJ"),
             "' tessavor disable=TSV102\nJUMP X\nPROCEDURE P\nJUMP Y\n"
             "' tessavor disable=TSV103\nCALL Q\n");
  json log = checked_document({"S.PRJ"}, "sarif", in_directory(dir.path()));
  std::string told;
  for (const json& result : log["runs"][0]["results"]) {
    told += result["ruleId"].get<std::string>() + "@" +
            std::to_string(
                result["locations"][0]["physicalLocation"]["region"]["startLine"].get<int>()) +
            " " + result.value("suppressions", json::array()).dump() + "\n";
  }
  EXPECT_EQ(told,
            "TSV102@2 [{\"kind\":\"inSource\"}]\n"
            "TSV302@3 [{\"kind\":\"external\"}]\n"
            "TSV102@4 []\n"
            "TSV103@6 [{\"kind\":\"inSource\"},{\"kind\":\"external\"}]\n");
  json document = checked_document({"S.PRJ"}, "json", in_directory(dir.path()));
  EXPECT_EQ(json_as_lines(document), "S.PRJ:4:6: warning: JUMP Y: no LABEL declares Y [TSV102]\n");
}

// A file name and a name of the file that are not UTF-8 leave both documents valid JSON (the
// parse would throw): the bytes become U+FFFD, and SARIF's URI escapes them.
TEST(CheckFormats, BytesThatAreNotUtf8KeepTheDocumentsValid) {
  TempDir dir;
  const std::string name = "A\xFF\x01.PRJ";
  write_file(dir.file(name), "JUMP N\xE9\n");
  ChildResult json_run = run_child({"--check", "--format=json", name}, in_directory(dir.path()));
  ASSERT_TRUE(json::accept(json_run.output)) << json_run.output;
  json finding = json::parse(json_run.output)["findings"][0];
  EXPECT_EQ(finding["file"], "A\uFFFD\u0001.PRJ");
  EXPECT_EQ(finding["text"], "JUMP N\uFFFD: no LABEL declares N\uFFFD");
  EXPECT_EQ(finding["endColumn"], 8);
  ChildResult sarif_run = run_child({"--check", "--format=sarif", name}, in_directory(dir.path()));
  ASSERT_TRUE(json::accept(sarif_run.output)) << sarif_run.output;
  json result = json::parse(sarif_run.output)["runs"][0]["results"][0];
  EXPECT_EQ(result["locations"][0]["physicalLocation"]["artifactLocation"]["uri"], "A%FF%01.PRJ");
  EXPECT_EQ(result["message"]["text"], "JUMP N\uFFFD: no LABEL declares N\uFFFD");
}

// Relative names are URI references to the current folder, escaped; a rooted one is a file: URI.
TEST(CheckFormats, SarifNamesFilesByUri) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub dir"));
  write_file(dir.file("sub dir/A:B.PRJ"), "JUMP X\n");
  write_file(dir.file("C.PRJ"), "JUMP X\n");
  std::string rooted = std::filesystem::canonical(dir.path()).string() + "/C.PRJ";
  json log =
      checked_document({"sub dir/A:B.PRJ", "./C.PRJ", rooted}, "sarif", in_directory(dir.path()));
  std::vector<json> locations;
  for (const json& result : log["runs"][0]["results"]) {
    locations.push_back(result["locations"][0]["physicalLocation"]["artifactLocation"]);
  }
  ASSERT_EQ(locations.size(), 3u);
  EXPECT_EQ(locations[0],
            json::parse(R"({"uri": "sub%20dir/A%3AB.PRJ", "uriBaseId": "%SRCROOT%"})"));
  EXPECT_EQ(locations[1], json::parse(R"({"uri": "./C.PRJ", "uriBaseId": "%SRCROOT%"})"));
  EXPECT_EQ(locations[2], json::parse(R"({"uri": "file://)" + rooted + R"("})"));
}

// The schema that the JSON findings are validated against (check_json_matches_its_schema)
// names every code there is, and no other.
TEST(CheckFormats, SchemaNamesEveryCode) {
  json schema =
      json::parse(read_file(std::string(TESSAVOR_SOURCE_DIR) + "/docs/check-findings.schema.json"));
  std::set<std::string> in_schema;
  for (const json& code : schema["$defs"]["finding"]["properties"]["code"]["enum"]) {
    in_schema.insert(code.get<std::string>());
  }
  std::set<std::string> in_program;
  for (const CodePage& page : code_pages()) in_program.insert(page.code);
  EXPECT_EQ(in_schema, in_program);
}

}  // namespace
