// End-to-end tests of a run: console texts, naming and opening, refusals and failures.
#include "driver/run.h"

#include <dirent.h>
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

TEST(Run, ReportInAnUnwritableFolderCannotBeCreated) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  write_file(dir.file("DEMO.XRJ"), kEarlier);
  ::chmod(dir.path().c_str(), 0555);
  ChildResult result = run_child({"demo.prj"}, in_directory(dir.path()));
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ends_with(result.output, "Output file cannot be created...\n")) << result.output;
  EXPECT_EQ(read_file(dir.file("DEMO.XRJ")), kEarlier);
}

TEST(Run, ReplacesAnEarlierReportKeepingItsPermissions) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  write_file(dir.file("DEMO.XRJ"), kEarlier);
  ::chmod(dir.file("DEMO.XRJ").c_str(), 0640);
  ChildResult result = run_child({"DEMO.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(read_file(dir.file("DEMO.XRJ")), kEarlier);
  struct stat status {};
  ASSERT_EQ(::stat(dir.file("DEMO.XRJ").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
}

// Creates the folders of `relative` (a path of folders and a final name) below `base`, one at a
// time, since the whole path may be longer than a system call takes. Returns the deepest folder
// open, or -1.
int make_deep_folders(const std::string& base, const std::string& relative) {
  int folder = ::open(base.c_str(), O_RDONLY | O_DIRECTORY);
  std::size_t start = 0;
  for (std::size_t slash; folder >= 0 && (slash = relative.find('/', start)) != std::string::npos;
       start = slash + 1) {
    std::string name = relative.substr(start, slash - start);
    ::mkdirat(folder, name.c_str(), 0755);
    int inner = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(folder);
    folder = inner;
  }
  return folder;
}

// The names in the open folder `folder`, sorted, without "." and "..".
std::vector<std::string> names_in(int folder) {
  std::vector<std::string> names;
  DIR* entries = ::fdopendir(::dup(folder));
  if (entries == nullptr) return names;
  for (dirent* entry; (entry = ::readdir(entries)) != nullptr;) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(entries);
  std::sort(names.begin(), names.end());
  return names;
}

// A path of `length` bytes to DEMO.PRJ through folders of up to 200 bytes.
std::string deep_project_path(std::size_t length) {
  const std::string file = "DEMO.PRJ";
  std::string path;
  while (path.size() + file.size() < length) {
    std::size_t left = length - file.size() - path.size();  // for a folder name and its slash
    std::size_t name = std::min<std::size_t>(200, left - 1);
    if (left - (name + 1) == 1) --name;  // no folder name may be empty
    path += std::string(name, 'd') + "/";
  }
  return path + file;
}

// Every path that can be opened gets its report, even when the temporary name beside the report
// would make the path longer than the system takes.
TEST(Run, ProjectPathNearTheLongestAPathCanBe) {
  for (std::size_t length : {4085u, 4090u, 4095u}) {
    SCOPED_TRACE(length);
    TempDir dir;
    std::string project = deep_project_path(length);
    ASSERT_EQ(project.size(), length);
    int deepest = make_deep_folders(dir.path(), project);
    ASSERT_GE(deepest, 0);
    int file = ::openat(deepest, "DEMO.PRJ", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(::write(file, kDemo.data(), kDemo.size()), static_cast<ssize_t>(kDemo.size()));
    ::close(file);
    ChildResult result = run_child({project}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0) << result.output.substr(result.output.size() - 60);
    std::string report = project.substr(0, project.size() - 3) + "XRJ";
    EXPECT_TRUE(ends_with(result.output, "Output Filename is:  " + report + "\n"));
    EXPECT_EQ(names_in(deepest), (std::vector<std::string>{"DEMO.PRJ", "DEMO.XRJ"}));
    ::close(deepest);
    // Too deep for the usual removal of the test's folder.
    std::string remove = "rm -rf '" + dir.path() + "/" + project.substr(0, project.find('/')) + "'";
    EXPECT_EQ(std::system(remove.c_str()), 0);
  }
}

TEST(Run, CountsLinesByTheTextFileRules) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* total;  // the report's line count
  } cases[] = {
      {"a 300-byte line", std::string(300, 'x') + "\n", "Total Lines Read  :    2\r\n"},
      {"a 254-byte line", std::string(254, 'x') + "\n", "Total Lines Read  :    2\r\n"},
      {"Ctrl-Z mid-file",
       "A\nB\nC\x1A"
       "D\nE\n",
       "Total Lines Read  :    3\r\n"},
      {"carriage returns only", "A\rB\rC\r", "Total Lines Read  :    1\r\n"},
      {"empty file", "", "Total Lines Read  :    0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("LINES.PRJ"), c.bytes);
    ChildResult result = run_child({"LINES.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(read_file(dir.file("LINES.XRJ")).find(c.total), std::string::npos);
  }
}

// In-process runs reach the read seam, which no child process offers.
int reads_before_failure = 0;
ssize_t failing_read(int fd, void* data, std::size_t size) {
  if (reads_before_failure-- <= 0) {
    errno = EIO;
    return -1;
  }
  return ::read(fd, data, std::min<std::size_t>(size, 64));
}

TEST(Run, ReadErrorEndsTheRunWithoutAReport) {
  TempDir dir;
  std::string lines;
  for (int i = 0; i < 100; ++i) lines += "LINE " + std::to_string(i) + "\n";
  write_file(dir.file("DEMO.PRJ"), lines);
  write_file(dir.file("DEMO.XRJ"), kEarlier);
  std::FILE* out = scratch_stream();
  ASSERT_NE(out, nullptr);
  RunEnvironment environment;
  environment.out = out;
  environment.test_seams.read_bytes = failing_read;
  reads_before_failure = 3;
  int status = run_tessavor({dir.file("DEMO.PRJ")}, environment);
  std::string output = stream_contents(out);
  std::fclose(out);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(ends_with(output, "Error reading project file...\n")) << output;
  EXPECT_EQ(output.find("Writing"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("DEMO.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
}

}  // namespace
