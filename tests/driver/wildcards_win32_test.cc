// End-to-end tests of wildcards on Windows, typed at cmd, which hands them to the program as
// they are: an unquoted * or ? is expanded by the program in every mode, a quoted one is not,
// and a pattern that matches nothing stays a name.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kWarned = "JUMP NOWHERE\n";  // one warning: no LABEL declares NOWHERE

// Runs `arguments` after the program's path as a line of a batch file that cmd runs in `dir`,
// as a user would type it at the prompt.
ChildResult run_at_cmd(const TempDir& dir, const std::string& arguments) {
  // The full path with its drive, which cmd needs in a folder on another drive.
  char program[MAX_PATH] = {};
  GetFullPathNameA(TESSAVOR_BINARY, MAX_PATH, program, nullptr);
  write_file(dir.file("RUN.BAT"), "@\"" + std::string(program) + "\" " + arguments + "\r\n");
  char system[MAX_PATH] = {};
  UINT length = GetSystemDirectoryA(system, MAX_PATH);
  ChildOptions options = in_directory(dir.path());
  options.program = std::string(system, length) + "\\cmd.exe";
  ChildResult result = run_child({"/c", "RUN.BAT"}, options);
  std::filesystem::remove(dir.file("RUN.BAT"));
  return result;
}

TEST(WindowsWildcards, UnquotedPatternsAreExpandedInEveryMode) {
  struct Case {
    const char* arguments;
    int status;
    std::vector<std::string> in_output;   // in this order: standard output, then error
    std::vector<std::string> not_output;  // texts it does not hold
    std::string listing;                  // the folder afterwards
    std::string in_tags = {};             // a text the tags file holds, when one is written
  } cases[] = {
      // The report run takes the first name, in sorted order.
      {"*.prj",
       0,
       {"Cross Reference: A.PRJ\n", "Output Filename is:  A.XRJ\n"},
       {},
       "--tags\nA.PRJ\nA.XRJ\nWORK\nb.prj\n"},
      {"/nl ?.PRJ", 0, {"Cross Reference: A.PRJ\n"}, {}, "--tags\nA.PRJ\nA.XRJ\nWORK\nb.prj\n"},
      {"\"*.prj\"",
       1,
       {"Cross Reference: *.prj\n", "Project file not found...\n"},
       {},
       "--tags\nA.PRJ\nWORK\nb.prj\n"},
      {"*.none",
       1,
       {"Cross Reference: *.none\n", "Project file not found...\n"},
       {},
       "--tags\nA.PRJ\nWORK\nb.prj\n"},
      // The option runs take every match, each in its place among the names.
      {"--check *.PRJ work\\*",
       1,
       {"A.PRJ:1:", "B.PRJ:1:", "WORK\\C.PRJ:1:"},  // the files as opened
       {},
       "--tags\nA.PRJ\nWORK\nb.prj\n"},
      {"--check \"*.PRJ\" b.prj",
       2,
       {"B.PRJ:1:", "tessavor: *.PRJ: cannot open"},
       {"A.PRJ:1:"},
       "--tags\nA.PRJ\nWORK\nb.prj\n"},
      {"--check \"wo\"rk\\*.prj", 1, {"WORK\\C.PRJ:1:"}, {}, "--tags\nA.PRJ\nWORK\nb.prj\n"},
      {"--tags work\\*.PRJ",
       0,
       {},
       {},
       "--tags\nA.PRJ\nWORK\nb.prj\ntags\n",
       "HERE\tWORK\\C.PRJ\t"},
      // An option is never a pattern, though a file of its name stands beside it.
      {"--ta*", 2, {"unknown option '--ta*'"}, {}, "--tags\nA.PRJ\nWORK\nb.prj\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    TempDir dir;
    write_file(dir.file("A.PRJ"), kWarned);
    write_file(dir.file("b.prj"), kWarned);
    std::filesystem::create_directory(dir.file("WORK"));
    write_file(dir.file("WORK/C.PRJ"), "LABEL HERE\nJUMP THERE\n");
    write_file(dir.file("--tags"), "");
    ChildResult result = run_at_cmd(dir, c.arguments);
    EXPECT_EQ(result.status, c.status) << result.output << result.errors;
    std::string printed = result.output + result.errors;
    std::size_t from = 0;
    for (const std::string& text : c.in_output) {
      std::size_t at = printed.find(text, from);
      EXPECT_NE(at, std::string::npos) << text << "\n" << printed;
      if (at != std::string::npos) from = at + text.size();
    }
    for (const std::string& text : c.not_output) EXPECT_FALSE(contains(printed, text)) << printed;
    EXPECT_EQ(list_directory(dir.path()), c.listing);
    if (!c.in_tags.empty()) {
      EXPECT_TRUE(contains(read_file(dir.file("tags")), c.in_tags)) << read_file(dir.file("tags"));
    }
  }
}

}  // namespace
