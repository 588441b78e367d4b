// End-to-end tests of the option runs: the problems check, the tags file, the help, the version
// and the command-line errors, each through the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>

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

// One of each finding; its expected lines follow. Line 2 ends in CR LF, line 15 is read in two
// pieces and line 16 in two as well, its second piece a statement of its own, so the report
// counts two lines more below them than an editor does.
const std::string kFixture = std::string() +
                             "LABEL START\n"                 // 1
                             "JUMP NOWHERE\r\n"              // 2
                             "   call missing\n"             // 3
                             "LABEL LOOP\n"                  // 4
                             "label loop\n"                  // 5
                             "JUMP LOOP\n"                   // 6
                             "PROCEDURE TWICE\n"             // 7
                             "LABEL TWICE\n"                 // 8
                             "JUMP MIXED\n"                  // 9
                             "CALL MIXED\n"                  // 10
                             "JUMP \n"                       // 11
                             "EXECUTE GONE.PRJ %1\n"         // 12
                             "TRANSFER here.prj\n"           // 13
                             "PROCEDURE UNUSED\n"            // 14
                             + std::string(260, 'A') + "\n"  // 15
                             + std::string(254, 'C') +
                             "JUMP SPLIT\n"         // 16
                             "MESSAGE CALL HOME\n"  // 17: guarded, no call
                             "JUMP START\n";        // 18
const std::string kFixtureFindings =
    "fix.prj:2: warning: JUMP NOWHERE: no LABEL declares NOWHERE\n"
    "fix.prj:3: warning: CALL MISSING: no PROCEDURE declares MISSING\n"
    "fix.prj:5: warning: LABEL LOOP: LOOP is already declared on line 4\n"
    "fix.prj:7: note: PROCEDURE TWICE: no CALL calls TWICE\n"
    "fix.prj:8: warning: LABEL TWICE: TWICE is already declared as a PROCEDURE on line 7\n"
    "fix.prj:8: note: LABEL TWICE: no JUMP goes to TWICE\n"
    "fix.prj:9: warning: JUMP MIXED: no LABEL declares MIXED\n"
    "fix.prj:10: warning: CALL MIXED: no PROCEDURE declares MIXED\n"
    "fix.prj:10: warning: CALL MIXED: MIXED is also named by a JUMP, on line 9\n"
    "fix.prj:11: warning: JUMP with no name behind it records nothing\n"
    "fix.prj:12: warning: EXECUTE GONE.PRJ: no project file of that name beside this one\n"
    "fix.prj:14: note: PROCEDURE UNUSED: no CALL calls UNUSED\n"
    "fix.prj:16: warning: JUMP SPLIT: no LABEL declares SPLIT\n";

// A file with labels and procedures that are all used and declared once.
const std::string kClean =
    "LABEL TOP\nCALL WORK\nJUMP TOP\nPROCEDURE WORK\n$A = %1\nEXECUTE OTHER.PRJ\n";

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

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
  EXPECT_EQ(result.output, "A.PRJ:1: note: LABEL ALONE: no JUMP goes to ALONE\n");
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
            "B.PRJ:1: warning: JUMP X: no LABEL declares X\n"
            "A.PRJ:1: warning: CALL Y: no PROCEDURE declares Y\n");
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
  struct Case {
    std::string line;
    std::string output;
  } cases[] = {
      {"LABEL\n", "A.PRJ:1: warning: LABEL with no name behind it records nothing\n"},
      {"LABEL", "A.PRJ:1: warning: LABEL with no name behind it records nothing\n"},
      {"PROCEDURE \t\n", "A.PRJ:1: warning: PROCEDURE with no name behind it records nothing\n"},
      {"IF $X = 1 JUMP \n", "A.PRJ:1: warning: JUMP with no name behind it records nothing\n"},
      {"CALL \n", "A.PRJ:1: warning: CALL with no name behind it records nothing\n"},
      {"EXECUTE  \n", "A.PRJ:1: warning: EXECUTE with no name behind it records nothing\n"},
      {"TRANSFER \n", "A.PRJ:1: warning: TRANSFER with no name behind it records nothing\n"},
      {"PROCEDURE P\nCALL P CALL \n",
       "A.PRJ:2: warning: CALL with no name behind it records nothing\n"},
      // Without the blank behind it the keyword is none for the report, but meant as one.
      {"JUMP\nCALL\n",
       "A.PRJ:1: warning: JUMP with no name behind it records nothing\n"
       "A.PRJ:2: warning: CALL with no name behind it records nothing\n"},
      {"IF $X = 1 JUMP", "A.PRJ:1: warning: JUMP with no name behind it records nothing\n"},
      {"XJUMP\n", "A.PRJ:1: warning: JUMP with no name behind it records nothing\n"},
      {"$A = 1 TRANSFER\n", "A.PRJ:1: warning: TRANSFER with no name behind it records nothing\n"},
      {"RECALL\nREEXECUTE\n", ""},  // glued to a word: no keyword
      {"MESSAGE LAST JUMP\n", ""},  // the host's text
      {"LABEL JUMP\n", ""},         // JUMP is the label's name (its note is left out here)
      {"MESSAGE JUMP \n", ""},      // the host's text
      // Behind the keyword that took the line: told where the blank would make it one more.
      {"PROCEDURE A\nCALL A CALL\n",
       "A.PRJ:2: warning: CALL with no name behind it records nothing\n"},
      {"PROCEDURE A\nCALL A CALL B CALL",
       "A.PRJ:2: warning: CALL B: no PROCEDURE declares B\n"
       "A.PRJ:2: warning: CALL with no name behind it records nothing\n"},
      {"EXECUTE A.PRJ EXECUTE\n",
       "A.PRJ:1: warning: EXECUTE with no name behind it records nothing\n"},
      {"TRANSFER A.PRJ TRANSFER\n",
       "A.PRJ:1: warning: TRANSFER with no name behind it records nothing\n"},
      {"PROCEDURE P JUMP\n", "A.PRJ:1: warning: JUMP with no name behind it records nothing\n"},
      {"COMMANDS CALL\n", "A.PRJ:1: warning: CALL with no name behind it records nothing\n"},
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
       "A.PRJ:2: warning: JUMP B: no LABEL declares B\n"},
      {"a zero byte within a line", "CALL P\0X\nJUMP B\n"s,
       "A.PRJ:1: warning: CALL P: no PROCEDURE declares P\n"
       "A.PRJ:2: warning: JUMP B: no LABEL declares B\n"},
      {"a line of zero bytes only", "\0\0\n\0\nJUMP B\n"s,
       "A.PRJ:3: warning: JUMP B: no LABEL declares B\n"},
      {"a zero byte in a long line's first piece",
       std::string(100, ' ') + "\0"s + std::string(300, 'X') + "\nJUMP B\n",
       "A.PRJ:2: warning: JUMP B: no LABEL declares B\n"},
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
  EXPECT_EQ(
      result.output,
      "MAIN.PRJ:1: warning: EXECUTE NEXT.PRJ: no project file of that name beside this one\n");
  EXPECT_EQ(result.status, 1);
}

// The Emacs compilation-mode entry `gnu`, as compile.el defines it, in ECMAScript syntax: group 1
// is the file, 2 the line, 6 marks a warning and 7 an informational message.
const std::regex kEmacsGnu(
    "^(?:[[:alpha:]][-[:alnum:].]+: ?|[ \t]+(?:in |from ))?"
    "([0-9]*[^0-9\n](?:[^\n :]| [^-/\n]|:[^ \n])*?): ?"
    "([0-9]+)(?:[.:]([0-9]+))?"
    "(?:-([0-9]+)?(?:\\.([0-9]+))?)?:"
    "(?: *((?:Future|Runtime)?[Ww]arning|W:)|"
    " *([Ii]nfo(?:\\b|rmationa?l?)|I:|instantiated from|[Nn]ote)|"
    " *[Ee]rror|[0-9]?(?:[^0-9\n]|$)|[0-9][0-9][0-9])");
// Vim's errorformat %f:%l: %m: a file name, a colon, digits, a colon, a blank and the message.
const std::regex kVimDefault("^(.+):([0-9]+): (.+)$");

TEST(CheckRun, EmacsAndVimReadEveryLineWithItsFileLineAndSeverity) {
  TempDir dir;
  write_file(dir.file("FIX.PRJ"), kFixture);
  std::filesystem::create_directory(dir.file("sub dir"));
  write_file(dir.file("sub dir/x-1.prj"), kFixture);
  write_file(dir.file("HERE.PRJ"), "");
  write_file(dir.file("sub dir/HERE.PRJ"), "");
  ChildResult result =
      run_child({"--check", "fix.prj", "sub dir/x-1.prj"}, in_directory(dir.path()));
  std::vector<std::string> lines = lines_of(result.output);
  ASSERT_EQ(lines.size(), 2 * lines_of(kFixtureFindings).size());
  std::vector<std::string> expected = lines_of(kFixtureFindings);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE(line);
    std::string file = i < expected.size() ? "fix.prj" : "sub dir/x-1.prj";
    std::string number = expected[i % expected.size()].substr(8);
    number = number.substr(0, number.find(':'));
    std::smatch emacs;
    ASSERT_TRUE(std::regex_search(line, emacs, kEmacsGnu));
    EXPECT_EQ(emacs[1], file);
    EXPECT_EQ(emacs[2], number);
    EXPECT_EQ(emacs[6].matched, contains(line, ": warning: "));
    EXPECT_EQ(emacs[7].matched, contains(line, ": note: "));
    std::smatch vim;
    ASSERT_TRUE(std::regex_match(line, vim, kVimDefault));
    EXPECT_EQ(vim[1], file);
    EXPECT_EQ(vim[2], number);
  }
}

// Vim itself loads the findings into its quickfix list, with errorformat %f:%l: %m and with its
// whole default errorformat, each finding a valid entry at its file and line.
TEST(CheckRun, VimQuickfixListTakesEveryFinding) {
  if (!can_start("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed";
  struct Case {
    const char* setting;
    bool exact_text;  // the message is the text behind "LINE: "
  } cases[] = {
      {"set errorformat=%f:%l:\\ %m", true},
      {"set errorformat&", false},
  };
  TempDir dir;
  write_file(dir.file("FIX.PRJ"), kFixture);
  write_file(dir.file("HERE.PRJ"), "");
  ChildResult check = run_child({"--check", "FIX.PRJ"}, in_directory(dir.path()));
  ASSERT_EQ(check.status, 1);
  write_file(dir.file("findings"), check.output);
  ChildOptions vim = in_directory(dir.path());
  vim.program = "/usr/bin/vim";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string entry = c.exact_text
                            ? "bufname(e.bufnr) . '|' . e.lnum . '|' . e.valid . '|' . e.text"
                            : "bufname(e.bufnr) . '|' . e.lnum . '|' . e.valid";
    ChildResult loaded = run_child(
        {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c", c.setting, "-c", "cgetfile findings", "-c",
         "call writefile(map(getqflist(), {_, e -> " + entry + "}), 'list')", "-c", "qa!"},
        vim);
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    std::string expected;
    for (const std::string& line : lines_of(check.output)) {
      std::size_t colon = line.find(':', 8);
      expected += "FIX.PRJ|" + line.substr(8, colon - 8) + "|1";
      if (c.exact_text) expected += "|" + line.substr(colon + 2);
      expected += "\n";
    }
    EXPECT_EQ(read_file(dir.file("list")), expected);
  }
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
