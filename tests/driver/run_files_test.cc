// End-to-end tests of a run's files: the project file's lines counted and a read that fails, a
// folder the report cannot be made in or only rewritten in, an earlier report it replaces, and a
// project path as long as a path can be.
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kDemo = "LABEL TOP\n$A = $A + %1\nJUMP TOP\n";
const std::string kEarlier = "an earlier report\r\n";

// Runs the program in `folder` as a user without root's disregard for permissions: the test's own
// user, or nobody when the test runs as root. SOURCE_DATE_EPOCH fixes the report's time stamp.
ChildResult run_without_root(const std::vector<std::string>& arguments, const std::string& folder) {
  ChildOptions options = in_directory(folder);
  options.before_exec = [] {
    ::setenv("SOURCE_DATE_EPOCH", "0", 1);
    constexpr uid_t kNobody = 65534;
    if (::geteuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
      ::_exit(125);
  };
  return run_child(arguments, options);
}

// A folder that refuses new files takes no temporary report: an earlier report that is a
// writable file of one name is rewritten in place, anything else leaves the run failing and the
// folder as it was.
TEST(Run, ReportInAnUnwritableFolderIsWrittenInPlaceOrNotAtAll) {
  TempDir reference;
  write_file(reference.file("DEMO.PRJ"), kDemo);
  ::chmod(reference.path().c_str(), 0777);
  ChildResult normal = run_without_root({"demo.prj"}, reference.path());
  if (normal.status == 125) GTEST_SKIP() << "root cannot become the user nobody here";
  if (normal.status == 127 && ::geteuid() == 0)
    GTEST_SKIP() << "the user nobody cannot reach the program or the temporary folder here";
  ASSERT_EQ(normal.status, 0) << normal.output << normal.errors;
  const std::string report = read_file(reference.file("DEMO.XRJ"));
  const std::string kFailed = "Output file cannot be created...\n";
  enum class Earlier { none, file, second_name, link };
  struct Case {
    const char* what;
    Earlier earlier;
    mode_t mode;  // of the earlier report or of the link's target
    int status;
    const char* output_end;
    const char* listing;
  } cases[] = {
      {"a writable earlier report", Earlier::file, 0666, 0, "Output Filename is:  DEMO.XRJ\n",
       "DEMO.PRJ\nDEMO.XRJ\n"},
      {"no earlier report", Earlier::none, 0, 1, kFailed.c_str(), "DEMO.PRJ\n"},
      {"an earlier report marked read-only", Earlier::file, 0444, 1, kFailed.c_str(),
       "DEMO.PRJ\nDEMO.XRJ\n"},
      {"an earlier report with a second name", Earlier::second_name, 0666, 1, kFailed.c_str(),
       "DEMO.PRJ\nDEMO.XRJ\nSECOND.XRJ\n"},
      {"a link to a writable file", Earlier::link, 0666, 1, kFailed.c_str(),
       "DEMO.PRJ\nDEMO.XRJ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    TempDir elsewhere;
    ::chmod(elsewhere.path().c_str(), 0755);
    write_file(dir.file("DEMO.PRJ"), kDemo);
    std::string earlier = dir.file("DEMO.XRJ");
    if (c.earlier == Earlier::link) {
      earlier = elsewhere.file("TARGET");
      ASSERT_EQ(::symlink(earlier.c_str(), dir.file("DEMO.XRJ").c_str()), 0);
    }
    if (c.earlier != Earlier::none) {
      write_file(earlier, kEarlier);
      ASSERT_EQ(::chmod(earlier.c_str(), c.mode), 0);
    }
    if (c.earlier == Earlier::second_name) {
      ASSERT_EQ(::link(earlier.c_str(), dir.file("SECOND.XRJ").c_str()), 0);
    }
    ::chmod(dir.path().c_str(), 0555);
    ChildResult result = run_without_root({"demo.prj"}, dir.path());
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(result.status, c.status);
    EXPECT_TRUE(ends_with(result.output, c.output_end)) << result.output;
    EXPECT_EQ(list_directory(dir.path()), c.listing);
    if (c.earlier == Earlier::none) continue;
    EXPECT_EQ(read_file(earlier), c.status == 0 ? report : kEarlier);
    struct stat status {};
    ASSERT_EQ(::stat(earlier.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, c.mode);
  }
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
