// End-to-end tests of the option runs: the problems check, the tags file, the help, the version
// and the command-line errors, each through the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kExamples = std::string(TESSAVOR_SOURCE_DIR) + "/examples/";
const std::string kGolden = std::string(TESSAVOR_SOURCE_DIR) + "/tests/checks/golden/";

// The warning lines of `output`, without its notes.
std::string only_warnings(const std::string& output) {
  std::istringstream lines(output);
  std::string kept;
  for (std::string line; std::getline(lines, line);) {
    if (line.find(": warning: ") != std::string::npos) kept += line + "\n";
  }
  return kept;
}

// A file with labels and procedures that are all used and declared once.
const std::string kClean =
    "LABEL TOP\nCALL WORK\nJUMP TOP\nPROCEDURE WORK\n$A = %1\nEXECUTE OTHER.PRJ\n";

TEST(CheckRun, FixtureGivesEachFindingInLineOrder) {
  TempDir dir;
  write_file(dir.file("FIX.PRJ"), kFixture);
  write_file(dir.file("HERE.PRJ"), "");
  ChildResult result = run_child({"--check", "fix.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, kFixtureFindings);
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(list_directory(dir.path()), "FIX.PRJ\nHERE.PRJ\n");  // no report, no tags
}

TEST(CheckRun, CleanFilesGiveNothingAndStatusZero) {
  struct Case {
    const char* what;
    std::string project;
  } cases[] = {
      {"declared and used", kClean},
      {"empty file", ""},
      {"only remarks and variables", "' JUMP NOWHERE\n$A = $B\nMESSAGE CALL ME\n"},
      {"a last line without line feed", "LABEL A\nJUMP A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("CLEAN.PRJ"), c.project);
    write_file(dir.file("OTHER.PRJ"), "");
    ChildResult result = run_child({"--check", "CLEAN.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 0);
  }
}

// Notes alone leave the status at 0: they report, they do not warn.
TEST(CheckRun, NotesAloneKeepStatusZero) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL ALONE\n");
  ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, "A.PRJ:1:7: note: LABEL ALONE: no JUMP goes to ALONE [TSV301]\n");
  EXPECT_EQ(result.status, 0);
}

TEST(CheckRun, FilesInArgumentOrderAndUnreadableOnesOnStandardError) {
  TempDir dir;
  write_file(dir.file("B.PRJ"), "JUMP X\n");
  write_file(dir.file("A.PRJ"), "CALL Y\n");
  std::filesystem::create_directory(dir.file("DIR.PRJ"));
  ASSERT_EQ(::mkfifo(dir.file("PIPE.PRJ").c_str(), 0600), 0);  // never read, never waited for
  ChildResult result =
      run_child({"--check", "B.PRJ", "missing.prj", "DIR.PRJ", "PIPE.PRJ", "A.PRJ"},
                in_directory(dir.path()));
  EXPECT_EQ(result.output,
            "B.PRJ:1:6: warning: JUMP X: no LABEL declares X [TSV102]\n"
            "A.PRJ:1:6: warning: CALL Y: no PROCEDURE declares Y [TSV103]\n");
  EXPECT_EQ(result.errors,
            "tessavor: missing.prj: cannot open: No such file or directory\n"
            "tessavor: DIR.PRJ: cannot open: Is a directory\n"
            "tessavor: PIPE.PRJ: cannot open: not a regular file\n");
  EXPECT_EQ(result.status, 2);
}

TEST(CheckRun, UnreadableFileWithoutWarningsStillGivesStatusTwo) {
  TempDir dir;
  write_file(dir.file("CLEAN.PRJ"), kClean);
  write_file(dir.file("OTHER.PRJ"), "");
  ChildResult result = run_child({"--check", "CLEAN.PRJ", ""}, in_directory(dir.path()));
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "tessavor: : cannot open: No such file or directory\n");
  EXPECT_EQ(result.status, 2);
}

// Every keyword that names something warns when nothing stands behind it; a report records
// nothing for it.
TEST(CheckRun, KeywordsWithNoNameBehindThem) {
  const std::string kNoName = " with no name behind it records nothing [TSV101]\n";
  struct Case {
    std::string line;
    std::string output;
  } cases[] = {
      {"LABEL\n", "A.PRJ:1:6: warning: LABEL" + kNoName},
      {"LABEL", "A.PRJ:1:6: warning: LABEL" + kNoName},
      {"PROCEDURE \t\n", "A.PRJ:1:12: warning: PROCEDURE" + kNoName},
      {"IF $X = 1 JUMP \n", "A.PRJ:1:16: warning: JUMP" + kNoName},
      {"CALL \n", "A.PRJ:1:6: warning: CALL" + kNoName},
      {"EXECUTE  \n", "A.PRJ:1:10: warning: EXECUTE" + kNoName},
      {"TRANSFER \n", "A.PRJ:1:10: warning: TRANSFER" + kNoName},
      {"PROCEDURE P\nCALL P CALL \n", "A.PRJ:2:13: warning: CALL" + kNoName},
      // Without the blank behind it the keyword is none for the report, but meant as one.
      {"JUMP\nCALL\n", "A.PRJ:1:5: warning: JUMP" + kNoName + "A.PRJ:2:5: warning: CALL" + kNoName},
      {"IF $X = 1 JUMP", "A.PRJ:1:15: warning: JUMP" + kNoName},
      {"XJUMP\n", "A.PRJ:1:6: warning: JUMP" + kNoName},
      {"$A = 1 TRANSFER\n", "A.PRJ:1:16: warning: TRANSFER" + kNoName},
      {"RECALL\nREEXECUTE\n", ""},  // glued to a word: no keyword
      {"MESSAGE LAST JUMP\n", ""},  // the host's text
      {"LABEL JUMP\n", ""},         // JUMP is the label's name (its note is left out here)
      {"MESSAGE JUMP \n", ""},      // the host's text
      // Behind the keyword that took the line: told where the blank would make it one more.
      {"PROCEDURE A\nCALL A CALL\n", "A.PRJ:2:12: warning: CALL" + kNoName},
      {"PROCEDURE A\nCALL A CALL B CALL",
       "A.PRJ:2:13: warning: CALL B: no PROCEDURE declares B [TSV103]\n"
       "A.PRJ:2:19: warning: CALL" +
           kNoName},
      {"EXECUTE A.PRJ EXECUTE\n", "A.PRJ:1:22: warning: EXECUTE" + kNoName},
      {"TRANSFER A.PRJ TRANSFER\n", "A.PRJ:1:24: warning: TRANSFER" + kNoName},
      {"PROCEDURE P JUMP\n", "A.PRJ:1:17: warning: JUMP" + kNoName},
      // A DOS command's line is its name, as the report lists it: no keyword ends it.
      {"COMMANDS CALL\n", ""},
      {"COMMAND.COM /C jump\nCOMMAND\tCOPY CALL\nCOMMANDS X JUMP\n", ""},
      {"PROCEDURE A\nCALL A XCALL\n", ""},    // glued: the search stops there
      {"LABEL A\nJUMP A JUMP\n", ""},         // a second JUMP is not sought
      {"PROCEDURE A\nCALL A EXECUTE\n", ""},  // a CALL line is not searched for EXECUTE
      {"PROCEDURE CALL\nCALL CALL\n", ""},    // CALL is the name called
      {"PROCEDURE JUMP\n", ""},               // JUMP is the procedure's name
      {"RUN COMMAND CALL\n", ""},             // the host's text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.line);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(only_warnings(result.output), c.output);
    EXPECT_EQ(result.status, c.output.empty() ? 0 : 1);
  }
}

// A zero byte ends a line's text for the analysis, but the line still ends at its line feed, so
// the lines below it keep the numbers an editor gives them.
TEST(CheckRun, ZeroBytesKeepTheLineNumbersBelowThem) {
  using namespace std::string_literals;
  struct Case {
    const char* what;
    std::string project;
    std::string output;
  } cases[] = {
      {"a line that begins with a zero byte", "\0JUMP A\nJUMP B\n"s,
       "A.PRJ:2:6: warning: JUMP B: no LABEL declares B [TSV102]\n"},
      {"a zero byte within a line", "CALL P\0X\nJUMP B\n"s,
       "A.PRJ:1:6: warning: CALL P: no PROCEDURE declares P [TSV103]\n"
       "A.PRJ:2:6: warning: JUMP B: no LABEL declares B [TSV102]\n"},
      {"a line of zero bytes only", "\0\0\n\0\nJUMP B\n"s,
       "A.PRJ:3:6: warning: JUMP B: no LABEL declares B [TSV102]\n"},
      {"a zero byte in a long line's first piece",
       std::string(100, ' ') + "\0"s + std::string(300, 'X') + "\nJUMP B\n",
       "A.PRJ:2:6: warning: JUMP B: no LABEL declares B [TSV102]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
  }
}

// Targets are looked up beside the checked file, upper-cased first and then as written; a
// directory is no project file, and a name made of a variable or parameter is not looked up.
TEST(CheckRun, LooksUpExecuteTargetsBesideTheCheckedFile) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // created in work/
    std::vector<std::string> folders;
    std::string line;
    bool warned;                       // where file names keep letter case apart
    bool by_letter_case_only = false;  // found where they do not (Windows)
  } cases[] = {
      {"upper-cased file", {"NEXT.PRJ"}, {}, "execute next.prj", false},
      {"file as written", {"next.prj"}, {}, "execute next.prj", false},
      {"mixed case as written", {"Next.Prj"}, {}, "TRANSFER Next.Prj", false},
      {"a differently written file is not found", {"Next.Prj"}, {}, "EXECUTE next.prj", true, true},
      {"missing", {}, {}, "EXECUTE NEXT.PRJ", true},
      {"a directory", {}, {"NEXT.PRJ"}, "EXECUTE NEXT.PRJ", true},
      {"beside the checked file, not in the current folder", {}, {}, "EXECUTE CLEAN.PRJ", true},
      {"in a subfolder of the checked file's", {"SUB/X.PRJ"}, {"SUB"}, "EXECUTE SUB/X.PRJ", false},
      {"indented, as written", {"next.prj"}, {}, " \t execute next.prj", false},
      {"the second of two on a line", {"A.PRJ"}, {}, "EXECUTE a.prj EXECUTE b.prj", true},
      {"a variable", {}, {}, "EXECUTE $NEXT", false},
      {"a parameter", {}, {}, "EXECUTE %1.PRJ", false},
      // {DIR} stands for the test's folder, so these name their target by an absolute path.
      {"an absolute path", {}, {}, "EXECUTE {DIR}/CLEAN.PRJ", false},
      {"a missing absolute path", {}, {}, "EXECUTE {DIR}/work/NONE.PRJ", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.file("work"));
    for (const std::string& folder : c.folders)
      std::filesystem::create_directory(dir.file("work/" + folder));
    for (const std::string& file : c.files) write_file(dir.file("work/" + file), "");
    std::string line = c.line;
    if (std::size_t at = line.find("{DIR}"); at != std::string::npos) {
      line.replace(at, 5, dir.path());
    }
    write_file(dir.file("work/main.prj"), line + "\n");
    write_file(dir.file("CLEAN.PRJ"), "");
    ChildResult result = run_child({"--check", "work/main.prj"}, in_directory(dir.path()));
    bool warned = c.warned && !(c.by_letter_case_only && file_names_ignore_case());
    EXPECT_EQ(result.status, warned ? 1 : 0) << result.output << result.errors;
    EXPECT_EQ(contains(result.output, "no project file of that name"), warned) << result.output;
  }
}

// A FIFO beside the checked file is no project file, and looking it up never waits for a writer.
TEST(CheckRun, AFifoTargetIsNoProjectFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("NEXT.PRJ").c_str(), 0600), 0);
  write_file(dir.file("MAIN.PRJ"), "EXECUTE NEXT.PRJ\n");
  ChildResult result = run_child({"--check", "MAIN.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.output,
            "MAIN.PRJ:1:9: warning: EXECUTE NEXT.PRJ: no project file of that name beside this one "
            "[TSV201]\n");
  EXPECT_EQ(result.status, 1);
}

TEST(CheckRun, BundledExamplesGiveTheirExplainedFindings) {
  struct Case {
    const char* project;
    int status;
  } cases[] = {
      {"DEMO.PRJ", 0}, {"SETUP.PRJ", 0}, {"CLINIC.PRJ", 1}, {"NIGHTLY.PRJ", 1}, {"OFFICE.PRJ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    TempDir dir;
    write_file(dir.file(c.project), read_file(kExamples + c.project));
    ChildResult result = run_child({"--check", c.project}, in_directory(dir.path()));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, read_file(kGolden + c.project + ".check"));
    EXPECT_EQ(result.errors, "");
  }
}

}  // namespace
