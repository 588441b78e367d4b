// End-to-end tests of the runs that read the named files as one program: --refs NAME --project
// and --graph, with what their command lines refuse.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// app/MAIN.PRJ and app/sub/OTHER.PRJ reach app/sub/LIB.PRJ from two folders; app/X.PRJ names
// LIB.PRJ too, but its own folder's, which lies outside the program. The folder is upper-cased
// with the name, so sub/ is found only as written.
void write_program(const TempDir& dir) {
  // Creates app along with app/sub, so both folders stand before files are written into them.
  std::filesystem::create_directories(dir.file("app/sub"));
  // Expected columns count from 1: EXECUTE and its blank take eight bytes, which puts the name at
  // column 9, and CALL and its blank put PRINT at column 6.
  write_file(dir.file("app/MAIN.PRJ"), "EXECUTE sub/LIB.PRJ\nCALL PRINT\n");
  write_file(dir.file("app/sub/OTHER.PRJ"), "' back to the library\n  TRANSFER LIB.PRJ\n");
  write_file(dir.file("app/sub/LIB.PRJ"), "PROCEDURE PRINT\nRETURN\n");
  write_file(dir.file("app/X.PRJ"), "EXECUTE LIB.PRJ\n");
}

// Matches are expected in this order of files, except that the PROCEDURE line for PRINT comes
// before the CALL in app/MAIN.PRJ, which is named earlier.
const std::vector<std::string> kFiles = {"app/MAIN.PRJ", "app/sub/OTHER.PRJ", "app/sub/LIB.PRJ",
                                         "app/X.PRJ"};

// With --project, LIB.PRJ finds MAIN.PRJ, which writes sub/LIB.PRJ, and leaves out X.PRJ, whose
// name leads to app/LIB.PRJ. Matching by text alone does the opposite. Finding nothing gives
// status 1 and no message.
TEST(ProgramRun, RefsOfAFileAreTheLinesThatReachIt) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    std::string output;
    int status;
  } cases[] = {
      {"by its final component, from either folder",
       {"--refs", "LIB.PRJ", "--project"},
       "app/MAIN.PRJ:1:9: execute\napp/sub/OTHER.PRJ:2:12: transfer\n",
       0},
      {"by its path, in any letter case",
       {"--project", "--refs=app/sub/lib.prj"},
       "app/MAIN.PRJ:1:9: execute\napp/sub/OTHER.PRJ:2:12: transfer\n",
       0},
      // Without --project a name is matched as it is written, as before.
      {"without --project, the lines that write the name",
       {"--refs", "LIB.PRJ"},
       "app/sub/OTHER.PRJ:2:12: transfer\napp/X.PRJ:1:9: execute\n",
       0},
      {"a name that is no file of the program, by its text",
       {"--refs", "print", "--project"},
       "app/sub/LIB.PRJ:1:11: procedure\napp/MAIN.PRJ:2:6: call\n",
       0},
      {"a file that nothing reaches", {"--refs", "X.PRJ", "--project"}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_program(dir);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), kFiles.begin(), kFiles.end());
    // Running inside the temporary folder keeps the printed paths relative, so the expected text
    // can be fixed.
    ChildResult result = run_child(arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, c.status);
  }
}

// A file that cannot be opened gets no node and makes the status 2, but the graph of the others is
// still written.
TEST(ProgramRun, GraphOfTheFilesRead) {
  TempDir dir;
  write_program(dir);
  ChildResult result = run_child({"--graph", "files", "app/MAIN.PRJ", "app/NONE.PRJ", "app/X.PRJ"},
                                 in_directory(dir.path()));
  // Files that were read are numbered first, in command-line order, then the names that match none
  // of them, dashed. app/sub/LIB.PRJ exists on disk but is not on the command line, so it is
  // dashed too.
  EXPECT_EQ(result.output,
            "digraph files {\n"
            "  node [shape=box];\n"
            "  n0 [label=\"app/MAIN.PRJ\"];\n"
            "  n1 [label=\"app/X.PRJ\"];\n"
            "  n2 [label=\"LIB.PRJ\", style=dashed];\n"
            "  n3 [label=\"SUB/LIB.PRJ\", style=dashed];\n"
            "  n0 -> n3 [label=\"1\"];\n"
            "  n1 -> n2 [label=\"1\"];\n"
            "}\n");
  EXPECT_EQ(result.errors, "tessavor: app/NONE.PRJ: cannot open: No such file or directory\n");
  EXPECT_EQ(result.status, 2);
}

// A wrong declarations file is told, and its folder's files are drawn without it: their
// procedures declared nowhere.
TEST(ProgramRun, GraphWithAWrongDeclarationsFile) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "CALL PRINTLIST\n");
  write_file(dir.file("tessavor.decl"), "procedure PRINTLIST\nprocedures X\n");
  ChildResult result = run_child({"--graph", "calls", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.output,
            "digraph calls {\n"
            "  node [shape=box];\n"
            "  subgraph cluster_0 {\n"
            "    label=\"A.PRJ\";\n"
            "    n0 [label=\"(top level)\", shape=ellipse];\n"
            "  }\n"
            "  n1 [label=\"PRINTLIST\", style=dotted, color=red];\n"
            "  n0 -> n1 [label=\"1\"];\n"
            "}\n");
  // Searching back from position 0 can match only at the start, so this fixes the place of the
  // error but not its wording.
  EXPECT_EQ(result.errors.rfind("tessavor.decl:2:1: error: ", 0), 0u) << result.errors;
  EXPECT_EQ(result.status, 2);
}

// A final --graph has no value and is told it needs one, while --graph= has an empty value and is
// refused like any wrong word.
TEST(ProgramRun, GraphOptionsRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string errors;
  } cases[] = {
      {{"A.PRJ", "--graph"},
       "tessavor: option '--graph' needs calls or files (see tessavor --help)\n"},
      {{"--graph", "procedures", "A.PRJ"},
       "tessavor: option '--graph' takes calls or files (see tessavor --help)\n"},
      {{"--graph=", "A.PRJ"},
       "tessavor: option '--graph' takes calls or files (see tessavor --help)\n"},
      {{"--graph", "calls", "--check", "A.PRJ"},
       "tessavor: --graph cannot be combined with --check, --tags or --refs (see tessavor "
       "--help)\n"},
      {{"--graph=files", "--refs", "A", "A.PRJ"},
       "tessavor: --graph cannot be combined with --check, --tags or --refs (see tessavor "
       "--help)\n"},
      {{"--graph", "calls"}, "tessavor: no project file named (see tessavor --help)\n"},
      {{"--refs", "A", "--project"}, "tessavor: no project file named (see tessavor --help)\n"},
      {{"--lsp", "--graph", "calls"},
       "tessavor: --lsp takes no file and no option but --log (see tessavor --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    TempDir dir;
    // A.PRJ exists in every case, so no refusal can be put down to a missing file.
    write_file(dir.file("A.PRJ"), "CALL A\n");
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.status, 2);
  }
}

}  // namespace
