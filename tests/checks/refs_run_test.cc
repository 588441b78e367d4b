// End-to-end tests of the references run: tessavor --refs NAME FILE... against the report's own
// line lists, and its order, its exit status and what it never takes for a name.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/report_listing.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// The examples and their expected reports are read from the source tree; each project is copied to
// a temporary directory before it is run there.
const std::string kExamples = std::string(TESSAVOR_SOURCE_DIR) + "/examples/";

// The line numbers and kinds of --refs lines FILE:LINE:COL: KIND.
struct Listed {
  // The two lists run in step: lines[i] and kinds[i] come from the same line of output, and the
  // order is that of the output.
  std::vector<int> lines;
  std::vector<std::string> kinds;
};

Listed refs_lines(const std::string& output) {
  // The kind must end the line, so a finding such as A.PRJ:1:6: warning: JUMP A does not pass for
  // a reference.
  static const std::regex kRef("^[^:]+:([0-9]+):([0-9]+): ([a-z]+)$");
  Listed listed;
  for (const std::string& line : lines_of(output)) {
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(line, parts, kRef)) << line;
    listed.lines.push_back(std::stoi(parts[1]));
    listed.kinds.push_back(parts[3]);
  }
  return listed;
}

// For every name that each example's report lists (labels, procedures and all the others), the
// references are its occurrences, each once, the report's declaration line first.
TEST(RefsRun, AgreesWithTheReportForEveryNameOfEveryExample) {
  for (const char* example : {"DEMO", "OFFICE", "CLINIC", "NIGHTLY", "SETUP"}) {
    SCOPED_TRACE(example);
    std::string project = std::string(example) + ".PRJ";
    TempDir dir;
    write_file(dir.file(project), read_file(kExamples + project));
    // The names, counts and lines come from the stored report, not from a new run, so the two
    // sides of the comparison are independent.
    std::vector<ListedName> names = listed_names(read_file(kExamples + example + ".XRJ.expected"));
    // With an empty list the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(names.empty());
    int declared = 0;
    for (const ListedName& entry : names) {
      SCOPED_TRACE(entry.name);
      ChildResult result = run_child({"--refs", entry.name, project}, in_directory(dir.path()));
      EXPECT_EQ(result.status, 0);
      EXPECT_EQ(result.errors, "");
      Listed listed = refs_lines(result.output);
      ASSERT_EQ(listed.lines.size(), static_cast<std::size_t>(entry.count));
      // The count that the report gives must also match the lines read from it, which checks the
      // reading of the listing itself.
      ASSERT_EQ(entry.lines.size(), static_cast<std::size_t>(entry.count));
      // Zero stands for a name without a declaration line; its references are then plain uses in
      // line order.
      if (entry.declaration != 0) {
        ++declared;
        EXPECT_EQ(listed.lines.front(), entry.declaration);
        EXPECT_TRUE(listed.kinds.front() == "label" || listed.kinds.front() == "procedure");
      }
      std::vector<int> rest(listed.lines.begin() + (entry.declaration != 0 ? 1 : 0),
                            listed.lines.end());
      EXPECT_TRUE(std::is_sorted(rest.begin(), rest.end()));
      // Sorting a copy puts the declaration back in its place: 2, 1, 1, 3 becomes 1, 1, 2, 3.
      // Repeated lines stay, so two uses on one line must be listed twice in the report as well.
      std::vector<int> sorted = listed.lines;
      std::sort(sorted.begin(), sorted.end());
      EXPECT_EQ(sorted, entry.lines);
    }
    // The conversion to a string makes this compare the text; two char pointers would be compared
    // by address.
    if (std::string(example) != "SETUP") {
      EXPECT_GT(declared, 0);  // every example but SETUP declares labels or procedures
    }
  }
}

TEST(RefsRun, PlacesKindsAndOrder) {
  struct Case {
    const char* what;
    std::string project;
    // The name as it is asked for, whose letter case may differ from the file's: top finds TOP,
    // and next.prj finds NEXT.PRJ.
    std::string name;
    std::string output;
  } cases[] = {
      {"declaration first, then the uses by line, two on one line each with its column",
       "CALL P CALL P\n   procedure p\nCALL P\n", "P",
       "A.PRJ:2:14: procedure\nA.PRJ:1:6: call\nA.PRJ:1:13: call\nA.PRJ:3:6: call\n"},
      {"the name in any letter case", "LABEL TOP\nJUMP TOP\n", "top",
       "A.PRJ:1:7: label\nA.PRJ:2:6: jump\n"},
      {"a remark, a guarded keyword and a COMMAND line's text are no occurrence",
       "' CALL X\nMESSAGE CALL X\nASK $X\nCALL X\nCOMMAND CALL X\n", "X", "A.PRJ:4:6: call\n"},
      {"a variable and a parameter", "$A = %1\nIF $A = 2 EXECUTE B.PRJ %1\n", "%1",
       "A.PRJ:1:6: parameter\nA.PRJ:2:25: parameter\n"},
      {"executes and transfers", "EXECUTE NEXT.PRJ\nTRANSFER next.prj\n", "next.prj",
       "A.PRJ:1:9: execute\nA.PRJ:2:10: transfer\n"},
      {"a COMMAND line is its own name", "COMMAND DIR /W\n", "COMMAND DIR /W",
       "A.PRJ:1:1: command\n"},
      // The report marks the later declaration that changed the name's kind.
      {"a label declared again as a procedure", "LABEL X\nJUMP X\nPROCEDURE X\nLABEL X\n", "X",
       "A.PRJ:4:7: label\nA.PRJ:1:7: label\nA.PRJ:2:6: jump\nA.PRJ:3:11: procedure\n"},
      {"a second declaration of one kind is a use", "LABEL X\nLABEL X\n", "X",
       "A.PRJ:1:7: label\nA.PRJ:2:7: label\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult result = run_child({"--refs", c.name, "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Across files: the declaration of the first file (in the order named) that has one, then each
// file's occurrences in the order named.
TEST(RefsRun, SeveralFilesDeclarationFirst) {
  TempDir dir;
  write_file(dir.file("MAIN.PRJ"), "CALL PRINT\nCALL PRINT\n");
  write_file(dir.file("LIB.PRJ"), "PROCEDURE PRINT\n");
  write_file(dir.file("MORE.PRJ"), "LABEL X\nCALL PRINT\n");
  // This also covers the joined form --refs=NAME and a file named behind "--". LIB.PRJ is named
  // second but its declaration leads, and it is not told again at the file's own turn.
  ChildResult result = run_child({"--refs=PRINT", "MAIN.PRJ", "LIB.PRJ", "--", "MORE.PRJ"},
                                 in_directory(dir.path()));
  EXPECT_EQ(result.output,
            "LIB.PRJ:1:11: procedure\n"
            "MAIN.PRJ:1:6: call\n"
            "MAIN.PRJ:2:6: call\n"
            "MORE.PRJ:2:6: call\n");
  EXPECT_EQ(result.status, 0);
}

// A name that does not occur is no trouble: both streams stay empty and only the status 1 tells
// it. Status 2 stands for wrong options or an unreadable file, and in the latter case the
// references from the readable file are still printed.
TEST(RefsRun, StatusOneWhenNotFoundTwoOnTrouble) {
  struct Case {
    std::vector<std::string> arguments;
    std::string output;
    std::string errors;
    int status;
  } cases[] = {
      {{"--refs", "NOWHERE", "A.PRJ"}, "", "", 1},
      {{"--refs", "", "A.PRJ"},
       "",
       "tessavor: option '--refs' needs a name that is not empty (see tessavor --help)\n",
       2},
      {{"--refs=", "A.PRJ"},
       "",
       "tessavor: option '--refs' needs a name that is not empty (see tessavor --help)\n",
       2},
      {{"--refs", "TOP", "A.PRJ", "missing.prj"},
       "A.PRJ:1:7: label\n",
       "tessavor: missing.prj: cannot open: No such file or directory\n",
       2},
      {{"--refs", "TOP"}, "", "tessavor: no project file named (see tessavor --help)\n", 2},
      {{"A.PRJ", "--refs"},
       "",
       "tessavor: option '--refs' needs a name (see tessavor --help)\n",
       2},
      {{"--refs", "TOP", "--check", "A.PRJ"},
       "",
       "tessavor: --refs cannot be combined with --check or --tags (see tessavor --help)\n",
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempDir dir;
    write_file(dir.file("A.PRJ"), "LABEL TOP\n' JUMP TOP\n");
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(list_directory(dir.path()), "A.PRJ\n");  // no report
  }
}

}  // namespace
