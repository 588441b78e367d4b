// End-to-end tests of a check's policy on the command line: codes switched off and on over the
// declarations file, the exit status of --fail-on, the cap of --max-findings, a file read from
// standard input, the declarations file found upward or named, and --verbose.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// A warning (TSV102) and a note (TSV302).
const std::string kMixed = "JUMP NOWHERE\nPROCEDURE SPARE\n";
// The column is where the name starts, not the keyword: JUMP and its blank take five characters,
// so NOWHERE stands at column 6. The text also holds the file name, so a test that compares with
// it has to store kMixed as A.PRJ.
const std::string kWarning =
    "A.PRJ:1:6: warning: JUMP NOWHERE: no LABEL declares NOWHERE [TSV102]\n";
const std::string kNote = "A.PRJ:2:11: note: PROCEDURE SPARE: no CALL calls SPARE [TSV302]\n";

// Runs the program as a child process in the directory of dir and hands back its output, errors
// and status. The arguments come by value, so the insertion below changes a copy and the caller's
// list stays as it was.
ChildResult check(const TempDir& dir, std::vector<std::string> arguments,
                  std::optional<std::string> input = std::nullopt) {
  // Only the front gets a new entry; the caller's options keep their order, on which the cases of
  // --enable and --disable depend.
  arguments.insert(arguments.begin(), "--check");
  return run_child(arguments, in_directory(dir.path(), std::move(input)));
}

// The declarations file sets the start and the options then apply from left to right, so the last
// word on a code wins. With --disable=TSV102 --enable=TSV102 both findings are printed and the
// status is 1; the other way round only the note is left and the status is 0.
TEST(PolicyRun, CommandLineCodesWinOverTheDeclarationsFileInTheirOrder) {
  struct Case {
    const char* what;
    std::string declarations;  // none when empty
    std::vector<std::string> options;
    std::string output;
    // It follows from what is left after the switching: 1 while the warning is among the findings,
    // 0 when only the note or nothing remains.
    int status;
  } cases[] = {
      {"nothing switched", "", {}, kWarning + kNote, 1},
      {"--disable leaves a code out", "", {"--disable=TSV102"}, kNote, 0},
      {"a list, in any letter case", "", {"--disable=tsv102,Tsv302"}, "", 0},
      {"two options add up", "", {"--disable=TSV102", "--disable=TSV302"}, "", 0},
      {"--enable re-enables what the file disables",
       "disable TSV302\n",
       {"--enable=TSV302"},
       kWarning + kNote,
       1},
      {"the file's disable stands without it", "disable TSV302\n", {}, kWarning, 1},
      {"a later --enable wins", "", {"--disable=TSV102", "--enable=TSV102"}, kWarning + kNote, 1},
      {"a later --disable wins", "", {"--enable=TSV102", "--disable=TSV102"}, kNote, 0},
      {"--disable=TSV401 keeps the file's unknown codes untold",
       "disable TSV999\n",
       {"--disable=TSV401"},
       kWarning + kNote,
       1},
      {"--enable=TSV401 tells them though the file disables it",
       "disable TSV999 TSV401\n",
       {"--enable=TSV401"},
       "tessavor.decl:1:9: warning: unknown code TSV999 [TSV401]\n" + kWarning + kNote,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), kMixed);
    // The command line does not name this file; the program has to find it beside A.PRJ by itself.
    if (!c.declarations.empty()) write_file(dir.file("tessavor.decl"), c.declarations);
    std::vector<std::string> arguments = c.options;
    arguments.push_back("A.PRJ");
    ChildResult result = check(dir, arguments);
    EXPECT_EQ(result.output, c.output);
    // Even the warning of an unknown code in the declarations file is a finding, so it belongs to
    // the output and standard error stays empty.
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, c.status);
  }
}

// A remark's suppression is the file's own word: --enable does not undo it.
TEST(PolicyRun, EnableLeavesTheRemarksSuppressions) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "' tessavor disable=TSV102\nJUMP NOWHERE\n");
  ChildResult result = check(dir, {"--enable=TSV102", "A.PRJ"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.status, 0);
}

// The option sets the lowest kind of finding that turns the status to 1. A lone PROCEDURE SPARE
// gives a note: status 0 by default and with warning, 1 with note. The label that is jumped to
// gives no finding, so even --fail-on=note ends with 0.
TEST(PolicyRun, FailOnSetsTheStatusOfTheFindings) {
  struct Case {
    std::string text;
    const char* fail_on;  // none when null
    int status;
  } cases[] = {
      {kMixed, nullptr, 1},
      {kMixed, "--fail-on=warning", 1},
      {kMixed, "--fail-on=note", 1},
      {kMixed, "--fail-on=never", 0},
      {"PROCEDURE SPARE\n", nullptr, 0},
      {"PROCEDURE SPARE\n", "--fail-on=warning", 0},
      {"PROCEDURE SPARE\n", "--fail-on=note", 1},
      {"LABEL L\nJUMP L\n", "--fail-on=note", 0},
  };
  for (const Case& c : cases) {
    // A null pointer must not be appended to a string, so the case without the option is traced as
    // "default".
    SCOPED_TRACE(c.text + (c.fail_on ? c.fail_on : "default"));
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.text);
    std::vector<std::string> arguments;
    if (c.fail_on != nullptr) arguments.push_back(c.fail_on);
    arguments.push_back("A.PRJ");
    EXPECT_EQ(check(dir, arguments).status, c.status);
  }
  // A file that cannot be read is trouble whatever the policy.
  TempDir dir;
  // Nothing was written to this directory, so opening the file fails. Status 2 stays apart from
  // the 1 of findings, which --fail-on=never would turn to 0.
  ChildResult missing = check(dir, {"--fail-on=never", "MISSING.PRJ"});
  EXPECT_EQ(missing.status, 2);
}

// The first findings up to the cap are printed and the rest are only counted. kMixed has two: a
// cap of 2 is not exceeded and gives no message, a cap of 1 prints the warning and tells of 1, a
// cap of 0 prints nothing and tells of 2. The warning decides the status even when it is not
// shown.
TEST(PolicyRun, MaxFindingsCapsThePrintedLinesButNotTheStatus) {
  struct Case {
    const char* cap;
    std::string output;
    // The count of what was held back goes to standard error, so the output holds findings alone.
    // The wording changes between "1 finding" and "2 findings".
    std::string errors;
    int status;
  } cases[] = {
      {"--max-findings=2", kWarning + kNote, "", 1},
      {"--max-findings=5", kWarning + kNote, "", 1},
      {"--max-findings=1", kWarning, "tessavor: 1 finding not shown (--max-findings=1)\n", 1},
      {"--max-findings=0", "", "tessavor: 2 findings not shown (--max-findings=0)\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cap);
    TempDir dir;
    write_file(dir.file("A.PRJ"), kMixed);
    ChildResult result = check(dir, {c.cap, "A.PRJ"});
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.status, c.status);
  }
  // The cap runs over the files, in the order named.
  TempDir dir;
  write_file(dir.file("A.PRJ"), kMixed);
  write_file(dir.file("B.PRJ"), "JUMP LOST\n");
  // A.PRJ uses up both places, so the one finding of B.PRJ is held back: 3 found less 2 shown
  // leaves 1. A cap counted for each file would print all three.
  ChildResult result = check(dir, {"--max-findings=2", "A.PRJ", "B.PRJ"});
  EXPECT_EQ(result.output, kWarning + kNote);
  EXPECT_EQ(result.errors, "tessavor: 1 finding not shown (--max-findings=2)\n");
  EXPECT_EQ(result.status, 1);
}

TEST(PolicyRun, WrongPolicyOptionsEndWithStatusTwo) {
  struct Case {
    // The whole command line, run without the helper check(), because some cases need an option
    // without --check.
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--check", "--disable=TSV999", "A.PRJ"},
       "tessavor: unknown code 'TSV999' in --disable (the codes are listed in tessavor(1))\n"},
      {{"--check", "--enable=TSV102,XYZ", "A.PRJ"},
       "tessavor: unknown code 'XYZ' in --enable (the codes are listed in tessavor(1))\n"},
      {{"--check", "--disable=", "A.PRJ"},
       "tessavor: option '--disable' needs a code (see tessavor --help)\n"},
      {{"--check", "--disable=TSV102,", "A.PRJ"},
       "tessavor: option '--disable' needs a code (see tessavor --help)\n"},
      {{"--check", "--fail-on=error", "A.PRJ"},
       "tessavor: option '--fail-on' needs warning, note or never (see tessavor --help)\n"},
      {{"--check", "--max-findings=-1", "A.PRJ"},
       "tessavor: option '--max-findings' needs a number of findings (see tessavor --help)\n"},
      {{"--check", "--max-findings=2x", "A.PRJ"},
       "tessavor: option '--max-findings' needs a number of findings (see tessavor --help)\n"},
      {{"--check", "--max-findings=", "A.PRJ"},
       "tessavor: option '--max-findings' needs a number of findings (see tessavor --help)\n"},
      {{"--check", "--decl=", "A.PRJ"},
       "tessavor: option '--decl' needs a file (see tessavor --help)\n"},
      {{"--check", "--disable", "A.PRJ"},
       "tessavor: unknown option '--disable' (see tessavor --help)\n"},
      {{"--tags", "--disable=TSV102", "A.PRJ"},
       "tessavor: --disable works with --check only (see tessavor --help)\n"},
      {{"--refs", "X", "--fail-on=never", "A.PRJ"},
       "tessavor: --fail-on works with --check only (see tessavor --help)\n"},
      {{"--max-findings=1", "A.PRJ"},
       "tessavor: --max-findings works with --check only (see tessavor --help)\n"},
      {{"--verbose", "A.PRJ"},
       "tessavor: --verbose works with --check only (see tessavor --help)\n"},
      {{"--decl=x.decl", "A.PRJ"},
       "tessavor: --decl works with --check only (see tessavor --help)\n"},
      {{"--check", "-", "A.PRJ", "-"},
       "tessavor: standard input, '-', can be named once only (see tessavor --help)\n"},
      {{"--check", "--tags", "-"},
       "tessavor: standard input, '-', cannot be tagged: --tags needs files (see tessavor "
       "--help)\n"},
      {{"--check", "--stdin-name=B.PRJ", "A.PRJ"},
       "tessavor: --stdin-name works with '-' only, which names standard input (see tessavor "
       "--help)\n"},
      {{"--check", "--stdin-name=", "-"},
       "tessavor: option '--stdin-name' needs a name (see tessavor --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    write_file(dir.file("A.PRJ"), kMixed);
    // Standard input has a line that would give a finding, so the empty output of the cases with
    // '-' comes from the refusal and not from an empty input.
    ChildResult result = run_child(c.arguments, in_directory(dir.path(), "JUMP X\n"));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.error);
    EXPECT_EQ(result.status, 2);
    // The options are refused before anything is written: neither a report nor a tags file may
    // appear, also in the cases without --check.
    EXPECT_EQ(list_directory(dir.path()), "A.PRJ\n");
  }
}

}  // namespace
