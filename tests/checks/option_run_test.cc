// End-to-end tests of the command line's options: the help, the version, --, /? and the errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// The one JUMP has its LABEL and the LABEL has its JUMP, so a check of this text finds nothing.
// CheckAcceptsTheNoLinesSwitch relies on that for its empty output and status 0.
const std::string kDemo = "LABEL TOP\n$A = $A + %1\nJUMP TOP\n";
const std::string kVersion =
    "tessavor 1.10\nCopyright (c) 2026 The Tessavor developers. MIT License.\n";

// Either option wins wherever it stands: behind a file name, behind /NL or together with --check,
// the run prints its text and leaves the project file unprocessed.
TEST(OptionRun, HelpAndVersionPrintWithoutBanner) {
  struct Case {
    std::vector<std::string> arguments;
    bool help;  // else the version
  } cases[] = {
      {{"--help"}, true},
      {{"/?"}, true},
      {{"DEMO.PRJ", "--help"}, true},
      {{"/NL", "/?", "DEMO.PRJ"}, true},
      {{"-h"}, true},
      {{"DEMO.PRJ", "-h"}, true},
      {{"--check", "-h", "DEMO.PRJ"}, true},
      {{"--version"}, false},
      {{"--version", "DEMO.PRJ"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    if (c.help) {
      // With a start position of 0, rfind can match only at index 0, so this asks for a prefix; a
      // usage line further down would give npos and fail.
      EXPECT_EQ(result.output.rfind("Usage: tessavor [/NL] [PROJECT-FILE]\n", 0), 0u)
          << result.output;
      for (const char* part : {"--check", "--tags", "--version", "/NL", "/?", "Exit status"}) {
        EXPECT_TRUE(contains(result.output, part)) << part;
      }
      // It fits an 80-column terminal and ends by naming the manual page.
      std::string last_line;
      // Stepping to end + 1 stops after a final line feed without taking an empty line. For
      // "ab\ncd\n" start goes 0, 3, 6, and 6 is the size, so last_line stays "cd". Text without a
      // final line feed ends the same way, since end becomes the size.
      for (std::size_t start = 0, end; start < result.output.size(); start = end + 1) {
        end = result.output.find('\n', start);
        if (end == std::string::npos) end = result.output.size();
        last_line = result.output.substr(start, end - start);
        EXPECT_LE(last_line.size(), 80u) << last_line;
      }
      EXPECT_TRUE(contains(last_line, "tessavor(1): ")) << last_line;
    } else {
      EXPECT_EQ(result.output, kVersion);
    }
    EXPECT_FALSE(contains(result.output, "Enter Project File name"));
    // The input is still the only file, so no report was written beside it.
    EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\n");
  }
}

// The rows also settle which error is told: the first unknown option, even behind --help, and
// --Check is unknown because case counts. Neither /NL nor a bare -- stands in for a project file.
TEST(OptionRun, WrongCommandLinesEndWithStatusTwo) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--x"}, "tessavor: unknown option '--x' (see tessavor --help)\n"},
      {{"DEMO.PRJ", "--Check"}, "tessavor: unknown option '--Check' (see tessavor --help)\n"},
      {{"--help", "--what", "--else"}, "tessavor: unknown option '--what' (see tessavor --help)\n"},
      {{"--check"}, "tessavor: no project file named (see tessavor --help)\n"},
      {{"--tags", "/NL"}, "tessavor: no project file named (see tessavor --help)\n"},
      {{"--check", "--"}, "tessavor: no project file named (see tessavor --help)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.error);
    EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\n");
  }
}

// After --, a name that begins with -- or is /? or -h is a file name, in a report run and a
// check.
TEST(OptionRun, EndOfOptionsLetsAFileBeginWithDashes) {
  TempDir dir;
  write_file(dir.file("--ODD.PRJ"), "JUMP AWAY\n");
  ChildResult report = run_child({"--", "--odd.prj"}, in_directory(dir.path()));
  EXPECT_EQ(report.status, 0) << report.output;
  EXPECT_TRUE(ends_with(report.output, "Output Filename is:  --ODD.XRJ\n")) << report.output;
  EXPECT_TRUE(file_exists(dir.file("--ODD.XRJ")));

  // No files named /? and -h exist, so the two open errors prove that they were taken as names; as
  // options they would have printed the help with status 0. The finding is still printed, and the
  // status is 2 rather than the 1 of a warning alone.
  ChildResult check =
      run_child({"--check", "--", "--ODD.PRJ", "/?", "-h"}, in_directory(dir.path()));
  EXPECT_EQ(check.output, "--ODD.PRJ:1:6: warning: JUMP AWAY: no LABEL declares AWAY [TSV102]\n");
  EXPECT_EQ(check.errors,
            "tessavor: /?: cannot open: No such file or directory\n"
            "tessavor: -h: cannot open: No such file or directory\n");
  EXPECT_EQ(check.status, 2);

  // The file is there under its upper-case name, so the run fails over the length of the name and
  // not over a missing file.
  write_file(dir.file("-H"), "JUMP AWAY\n");
  ChildResult short_name = run_child({"--", "-h"}, in_directory(dir.path()));
  EXPECT_TRUE(ends_with(short_name.output, "Project file name too short...\n"))
      << short_name.output;
  EXPECT_EQ(short_name.status, 1);
}

// /NL has no meaning for a check but is accepted in any position, as in a report run.
TEST(OptionRun, CheckAcceptsTheNoLinesSwitch) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  // The switch is given in both cases, before --check and after the file.
  ChildResult result = run_child({"/nl", "--check", "DEMO.PRJ", "/NL"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.status, 0);
}

// Text lost on the way to standard output is trouble: the findings or the help did not arrive.
TEST(OptionRun, LostStandardOutputEndsWithStatusTwo) {
  // Every write to this device fails with ENOSPC, which gives the error text expected below.
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  struct Case {
    std::vector<std::string> arguments;
  } cases[] = {{{"--help"}}, {{"--version"}}, {{"--check", "WARN.PRJ"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    TempDir dir;
    write_file(dir.file("WARN.PRJ"), "JUMP NOWHERE\n");
    ChildOptions options = in_directory(dir.path());
    // Only descriptor 1 is replaced, so the message on standard error still reaches result.errors.
    options.before_exec = [] {
      int full = ::open("/dev/full", O_WRONLY);
      ::dup2(full, 1);
    };
    ChildResult result = run_child(c.arguments, options);
    // WARN.PRJ alone would give 1 and the other two rows 0, so 2 can only come from the failed
    // write.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, "tessavor: standard output: cannot write: No space left on device\n");
  }
}

}  // namespace
