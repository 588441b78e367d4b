// End-to-end tests of the bundled example program, examples/program/: its graphs and references
// against the outputs committed in tests/examples/program/, the references against the line
// lists of each file's report, and the graphs rendered by Graphviz.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/report_listing.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kProgram = std::string(TESSAVOR_SOURCE_DIR) + "/examples/program/";
const std::string kExpected = std::string(TESSAVOR_SOURCE_DIR) + "/tests/examples/program/";
const std::vector<std::string> kFiles = {"MAIN.PRJ", "STOCKLIB.PRJ", "COUNT.PRJ", "REORDER.PRJ",
                                         "CLOSEDAY.PRJ"};
constexpr const char* kRefsHeader = "# --refs ";

std::vector<std::string> with_files(std::vector<std::string> arguments) {
  arguments.insert(arguments.end(), kFiles.begin(), kFiles.end());
  return arguments;
}

// The sections of refs.txt: each name behind its header line, with the lines --refs prints.
std::map<std::string, std::string> committed_refs() {
  std::map<std::string, std::string> sections;
  std::string* current = nullptr;
  for (const std::string& line : lines_of(read_file(kExpected + "refs.txt"))) {
    if (line.rfind(kRefsHeader, 0) == 0) {
      current = &sections[line.substr(std::string(kRefsHeader).size())];
    } else if (current != nullptr) {
      *current += line + "\n";
    }
  }
  return sections;
}

TEST(ProgramExample, GraphsAreTheCommittedOnes) {
  for (const char* kind : {"calls", "files"}) {
    SCOPED_TRACE(kind);
    ChildResult result = run_child(with_files({"--graph", kind}), in_directory(kProgram));
    EXPECT_EQ(result.output, read_file(kExpected + kind + ".dot"));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(ProgramExample, RefsAreTheCommittedOnes) {
  std::map<std::string, std::string> sections = committed_refs();
  ASSERT_FALSE(sections.empty());
  for (const auto& [name, lines] : sections) {
    SCOPED_TRACE(name);
    ChildResult result =
        run_child(with_files({"--refs", name, "--project"}), in_directory(kProgram));
    EXPECT_EQ(result.output, lines);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Every procedure that a report of the program lists has its references committed, and they are
// the report's lines, file by file: the line lists of each file's report for the name, the
// PROCEDURE that the calls reach first.
TEST(ProgramExample, RefsOfEveryProcedureAreTheReportsLines) {
  TempDir dir;
  for (const std::string& file : kFiles) write_file(dir.file(file), read_file(kProgram + file));
  // name -> file -> the report's entry of it. A file that only calls a name lists it as a
  // VARIABLE, as the report has always typed a call to no procedure of its file.
  std::map<std::string, std::map<std::string, ListedName>> entries;
  std::set<std::string> declared_somewhere;
  for (const std::string& file : kFiles) {
    ChildResult report = run_child({file}, in_directory(dir.path()));
    ASSERT_EQ(report.status, 0) << report.output;
    std::string report_name = file.substr(0, file.size() - 3) + "XRJ";
    for (ListedName& entry : listed_names(read_file(dir.file(report_name)))) {
      if (entry.kind == "PROCEDURE & CALLS") declared_somewhere.insert(entry.name);
      entries[entry.name][file] = std::move(entry);
    }
  }
  std::map<std::string, std::map<std::string, ListedName>> procedures;
  for (const std::string& name : declared_somewhere) procedures[name] = entries[name];
  ASSERT_FALSE(procedures.empty());
  std::map<std::string, std::string> committed = committed_refs();
  static const std::regex kRef("^([^:]+):([0-9]+):[0-9]+: ([a-z]+)$");
  for (const auto& [name, by_file] : procedures) {
    SCOPED_TRACE(name);
    EXPECT_EQ(committed.count(name), 1u);
    ChildResult result =
        run_child(with_files({"--refs", name, "--project"}), in_directory(dir.path()));
    EXPECT_EQ(result.status, 0);
    std::map<std::string, std::vector<int>> listed;
    std::vector<std::string> kinds;
    for (const std::string& line : lines_of(result.output)) {
      std::smatch parts;
      ASSERT_TRUE(std::regex_match(line, parts, kRef)) << line;
      listed[parts[1]].push_back(std::stoi(parts[2]));
      kinds.push_back(parts[3]);
    }
    for (const std::string& file : kFiles) {
      SCOPED_TRACE(file);
      auto entry = by_file.find(file);
      std::vector<int> expected = entry == by_file.end() ? std::vector<int>() : entry->second.lines;
      std::vector<int> got = listed[file];
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, expected);
    }
    bool declared = std::any_of(by_file.begin(), by_file.end(),
                                [](const auto& entry) { return entry.second.declaration != 0; });
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front() == "procedure", declared);
  }
}

// Graphviz reads each graph without a word on standard error: of the program, of each single
// example, and of names that DOT must have escaped.
TEST(ProgramExample, GraphvizRendersEveryGraph) {
  if (!can_start(TESSAVOR_DOT)) GTEST_SKIP() << "Graphviz's dot is not installed";
  TempDir dir;
  write_file(dir.file("ODD.PRJ"),
             "PROCEDURE \"ODD\\\nCALL CAF\xC9\nCALL \\N\nCALL A\xE2\x82\nEXECUTE \"Q\\\".PRJ\n"
             "RETURN\n");
  struct Case {
    std::string folder;
    std::vector<std::string> files;
  } cases[] = {
      {kProgram, kFiles},
      {std::string(TESSAVOR_SOURCE_DIR) + "/examples/",
       {"DEMO.PRJ", "OFFICE.PRJ", "CLINIC.PRJ", "NIGHTLY.PRJ", "SETUP.PRJ"}},
      {dir.path(), {"ODD.PRJ"}},
  };
  for (const Case& c : cases) {
    for (const std::string& file : c.files) {
      for (const char* kind : {"calls", "files"}) {
        SCOPED_TRACE(file + " " + kind);
        std::vector<std::string> arguments{"--graph", kind};
        if (c.files.size() > 1 && c.folder == kProgram) {
          arguments.insert(arguments.end(), c.files.begin(), c.files.end());
        } else {
          arguments.push_back(file);
        }
        ChildResult graph = run_child(arguments, in_directory(c.folder));
        ASSERT_EQ(graph.status, 0) << graph.errors;
        ChildOptions dot = in_directory(dir.path(), graph.output);
        dot.program = TESSAVOR_DOT;
        ChildResult rendered = run_child({"-Tsvg"}, dot);
        EXPECT_EQ(rendered.errors, "");
        EXPECT_EQ(rendered.status, 0);
        EXPECT_NE(rendered.output.find("<svg"), std::string::npos);
      }
    }
  }
}

}  // namespace
