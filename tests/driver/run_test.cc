// End-to-end tests of a run: console texts, naming and opening, refusals and failures.
#include "driver/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "report/banner.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kBanner = std::string("\n\n\n") + std::string(kTitleLine) +
                            std::string(kNoticeLine) + std::string(kContactLine) +
                            std::string(kVersionLine);
const std::string kPrompt = "Enter Project File name to Cross Reference: ";
const std::string kLabels =
    "\nWorking: Line #...        Symbols Found...         Symbol Space Used...";
const std::string kDemo = "LABEL TOP\n$A = $A + %1\nJUMP TOP\n";
const std::string kEarlier = "an earlier report\r\n";

// What the console shows up to the first line of the progress display.
std::string opening(const std::string& echo) { return kBanner + kPrompt + echo; }

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(Run, MissingFileNamedOnTheCommandLine) {
  TempDir dir;
  ChildResult result = run_child({"menu.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, opening("menu.prj\n") + "Project file not found...\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(list_directory(dir.path()), "");
}

TEST(Run, CompleteRunPrintsTheCompletionMessages) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  ChildResult result = run_child({"demo.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.output.rfind(opening("demo.prj\n") + kLabels, 0), 0u) << result.output;
  EXPECT_TRUE(ends_with(result.output,
                        "\n\nWriting Cross Reference Output Data...\nDone\n\n"
                        "Output Filename is:  DEMO.XRJ\n"))
      << result.output;
  EXPECT_TRUE(file_exists(dir.file("DEMO.XRJ")));
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
  EXPECT_EQ(result.errors, "");
}

TEST(Run, NameFromTheKeyboard) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> input;
    int status;
    bool report;
  } cases[] = {
      {"typed name", {}, "demo.prj\n", 0, true},
      {"typed name with carriage return", {}, "demo.prj\r\n", 0, true},
      {"only the switch", {"/NL"}, "demo.prj\n", 0, true},
      {"empty quoted argument first", {"", "demo.prj"}, "demo.prj\n", 0, true},
      {"empty answer", {}, "\n", 1, false},
      {"input ends at once", {}, "", 1, false},
      {"no input at all", {}, std::nullopt, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildOptions options = in_directory(dir.path(), c.input);
    ChildResult result = run_child(c.arguments, options);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(file_exists(dir.file("DEMO.XRJ")), c.report);
    // Nothing is echoed after the prompt when the name was typed.
    std::string expected_start = opening(c.status == 0 ? kLabels : "");
    if (c.status == 0) {
      EXPECT_EQ(result.output.rfind(expected_start, 0), 0u) << result.output;
    } else {
      EXPECT_EQ(result.output, expected_start);
    }
  }
}

// The answer takes its own line and no more, so that `(tessavor; cat) < answers` leaves the
// following lines to the next reader, whether the input is a pipe or a file.
TEST(Run, TypedNameTakesOnlyItsOwnLine) {
  struct Case {
    const char* what;
    bool from_file;  // standard input is a file rather than a pipe
    std::string input;
    std::string left;  // what the next reader gets
  } cases[] = {
      {"pipe", false, "demo.prj\nREST\nMORE\n", "REST\nMORE\n"},
      {"file", true, "demo.prj\nREST\nMORE\n", "REST\nMORE\n"},
      {"file, carriage return and line feed", true, "demo.prj\r\nREST\r\n", "REST\r\n"},
      {"nothing after the answer", true, "demo.prj\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    write_file(dir.file("answers"), c.input);
    ChildOptions options = in_directory(dir.path());
    if (c.from_file) {
      options.before_exec = [] {
        int answers = ::open("answers", O_RDONLY);
        ::dup2(answers, 0);
      };
    } else {
      options.input = c.input;
    }
    options.program = "/bin/sh";
    ChildResult result = run_child({"-c", "\"$0\"; cat", TESSAVOR_BINARY}, options);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(ends_with(result.output, "Output Filename is:  DEMO.XRJ\n" + c.left))
        << result.output;
  }
}

// The typed name is a zero-terminated text: it ends at its first zero byte.
TEST(Run, TypedNameEndsAtItsFirstZeroByte) {
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string listing;
  } cases[] = {
      {"a byte after the zero", std::string("DEMO.PRJ\0X\n", 11), 0, "DEMO.PRJ\nDEMO.XRJ\n"},
      {"a word after the zero", std::string("DEMO.PRJ\0junk\n", 14), 0, "DEMO.PRJ\nDEMO.XRJ\n"},
      {"zero first: an empty answer", std::string("\0DEMO.PRJ\n", 10), 1, "DEMO.PRJ\n"},
      {"only a zero", std::string("\0\n", 2), 1, "DEMO.PRJ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildResult result = run_child({}, in_directory(dir.path(), c.input));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(list_directory(dir.path()), c.listing);
    if (c.status == 0) {
      EXPECT_TRUE(ends_with(result.output, "Output Filename is:  DEMO.XRJ\n")) << result.output;
    } else {
      EXPECT_EQ(result.output, opening(""));
    }
  }
}

TEST(Run, ArgumentForms) {
  struct Case {
    std::vector<std::string> arguments;
    std::string echo;
    int status;
  } cases[] = {
      {{"/nl", "demo.prj"}, "demo.prj", 0},       {{"demo.prj", "/Nl"}, "demo.prj", 0},
      {{"demo.prj", "other.prj"}, "demo.prj", 0}, {{"demo.prj", ""}, "demo.prj", 0},
      {{"/NLX", "demo.prj"}, "/NLX", 1},          {{"/N"}, "/N", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.echo);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output.rfind(opening(c.echo + "\n"), 0), 0u) << result.output;
    if (c.status == 1) {
      EXPECT_TRUE(ends_with(result.output, "Project file not found...\n"));
    }
  }
}

TEST(Run, FindsTheFileOnACaseSensitiveFileSystem) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // created with these names
    std::string typed;
    std::string report;  // expected path, relative to the directory
  } cases[] = {
      {"upper-case file, lower-case name", {"MENU.PRJ"}, "menu.prj", "MENU.XRJ"},
      {"only the lower-case file", {"menu.prj"}, "menu.prj", "MENU.XRJ"},
      {"mixed-case file", {"Menu.Prj"}, "Menu.Prj", "MENU.XRJ"},
      {"in a lower-case folder", {"work/menu.prj"}, "work/menu.prj", "work/MENU.XRJ"},
      {"name without extension", {"MENU"}, "menu", "MXRU"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    ::mkdir(dir.file("work").c_str(), 0755);
    for (const std::string& name : c.files) write_file(dir.file(name), kDemo);
    ChildResult result = run_child({c.typed}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(file_exists(dir.file(c.report)));
    EXPECT_TRUE(ends_with(result.output, "Output Filename is:  " + c.report + "\n"));
  }
}

// Nothing that is not a regular file is read: a FIFO would hold the open, /dev/zero would never
// end, and a report would be made beside a device. The refusal comes before the progress line
// and before any file is created.
TEST(Run, RefusesWhatIsNotARegularFile) {
  struct Case {
    const char* what;
    std::string typed;
    void (*prepare)(const TempDir&);
    bool input_from_file = false;  // standard input from a regular file instead of a pipe
  } cases[] = {
      {"FIFO without a writer", "fifo.prj",
       [](const TempDir& d) { ASSERT_EQ(::mkfifo(d.file("FIFO.PRJ").c_str(), 0644), 0); }},
      {"character device", "null.prj",
       [](const TempDir& d) { ASSERT_EQ(::symlink("/dev/null", d.file("NULL.PRJ").c_str()), 0); }},
      {"endless device", "zero.prj",
       [](const TempDir& d) { ASSERT_EQ(::symlink("/dev/zero", d.file("ZERO.PRJ").c_str()), 0); }},
      {"standard input from a pipe", "stdin.prj",
       [](const TempDir& d) {
         ASSERT_EQ(::symlink("/dev/stdin", d.file("STDIN.PRJ").c_str()), 0);
       }},
      // The descriptor holds a regular file, but the report would be made in /dev.
      {"standard input from a regular file", "/dev/stdin", [](const TempDir&) {}, true},
      {"a descriptor's folder", "/dev/fd/0", [](const TempDir&) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    ChildOptions options = in_directory(dir.path(), kDemo);
    std::string input_file = dir.file("INPUT");
    if (c.input_from_file) write_file(input_file, kDemo);
    // Should the program wait after all, the test ends rather than hangs.
    options.before_exec = [&] {
      if (c.input_from_file) ::dup2(::open(input_file.c_str(), O_RDONLY), 0);
      ::alarm(20);
    };
    std::string before = list_directory(dir.path());
    ChildResult result = run_child({c.typed}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, opening(c.typed + "\n") + "Project file is not a regular file...\n");
    EXPECT_EQ(list_directory(dir.path()), before);
  }
}

TEST(Run, AFifoAtTheUpperCasedNameIsNoFile) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("DEMO.PRJ").c_str(), 0644), 0);
  write_file(dir.file("demo.prj"), kDemo);
  ChildOptions options = in_directory(dir.path());
  options.before_exec = [] { ::alarm(20); };
  ChildResult result = run_child({"demo.prj"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(file_exists(dir.file("DEMO.XRJ")));
}

TEST(Run, ADirectoryAtTheUpperCasedNameIsNoFile) {
  TempDir dir;
  ::mkdir(dir.file("DEMO.PRJ").c_str(), 0755);
  write_file(dir.file("demo.prj"), kDemo);
  ChildResult result = run_child({"demo.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(file_exists(dir.file("DEMO.XRJ")));
}

TEST(Run, OpensTheUpperCasedNameFirst) {
  TempDir dir;
  write_file(dir.file("MENU.PRJ"), kDemo);
  ::mkdir(dir.file("menu.prj").c_str(), 0755);  // would not open as a file
  ChildResult result = run_child({"menu.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(Run, RefusesWhatItCannotOpen) {
  TempDir dir;
  ::mkdir(dir.file("FOLDER.PRJ").c_str(), 0755);
  for (const char* name : {"folder.prj", "missing.prj", "FOLDER.PRJ/x"}) {
    SCOPED_TRACE(name);
    ChildResult result = run_child({name}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(ends_with(result.output, "Project file not found...\n")) << result.output;
  }
  EXPECT_EQ(list_directory(dir.path()), "FOLDER.PRJ\n");
}

// Each refusal ends with its message and status 1, writes no report and leaves the files that
// were there exactly as they were.
TEST(Run, RefusalsKeepEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::string typed;
    void (*prepare)(const TempDir&);
    std::string message;
  } cases[] = {
      {"name too short", "ab", [](const TempDir& d) { write_file(d.file("AB"), kDemo); },
       "Project file name too short...\n"},
      {"too short in a folder", "work/ab",
       [](const TempDir& d) {
         ::mkdir(d.file("work").c_str(), 0755);
         write_file(d.file("work/ab"), kDemo);
       },
       "Project file name too short...\n"},
      {"name already has X and R", "old.xrj",
       [](const TempDir& d) { write_file(d.file("OLD.XRJ"), kDemo); },
       "Output file would replace the project file...\n"},
      {"project file is a link to the report name", "link.prj",
       [](const TempDir& d) {
         write_file(d.file("LINK.XRJ"), kDemo);
         ASSERT_EQ(::symlink("LINK.XRJ", d.file("LINK.PRJ").c_str()), 0);
       },
       "Output file would replace the project file...\n"},
      {"project file is a hard link of the report name", "hard.prj",
       [](const TempDir& d) {
         write_file(d.file("HARD.XRJ"), kDemo);
         ASSERT_EQ(::link(d.file("HARD.XRJ").c_str(), d.file("HARD.PRJ").c_str()), 0);
       },
       "Output file would replace the project file...\n"},
      {"report name is a directory", "demo.prj",
       [](const TempDir& d) {
         write_file(d.file("DEMO.PRJ"), kDemo);
         ::mkdir(d.file("DEMO.XRJ").c_str(), 0755);
       },
       "Output file cannot be created...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    std::string before = list_directory(dir.path());
    ChildResult result = run_child({c.typed}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(ends_with(result.output, c.message)) << result.output;
    EXPECT_EQ(list_directory(dir.path()), before);
  }
}

TEST(Run, RefusedShortNameComesBeforeTheProgressLine) {
  TempDir dir;
  write_file(dir.file("AB"), kDemo);
  ChildResult result = run_child({"ab"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, opening("ab\n") + "Project file name too short...\n");
}

}  // namespace
