// End-to-end tests of runs that fail part-way: exhausted storage while reading, and a full disk
// while the report is written. Each must end with its message and status 1, leave no report or
// temporary file, and keep an earlier report byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/run.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A project file of `count` distinct labels.
std::string distinct_labels(int count) {
  std::string text;
  char line[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "LABEL L%07d\n", i);
    text += line;
  }
  return text;
}

TEST(Faults, ExhaustedStorageWhileReading) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  TempDir dir;
  write_file(dir.file("BIG.PRJ"), distinct_labels(1'000'000));
  write_file(dir.file("BIG.XRJ"), kEarlier);
  ChildOptions options = in_directory(dir.path());
  options.before_exec = [] {
    rlimit limit{64 << 20, 64 << 20};  // far less than a million names take
    ::setrlimit(RLIMIT_AS, &limit);
  };
  ChildResult result = run_child({"BIG.PRJ"}, options);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ends_with(result.output, "Memory error...aborting\n"))
      << result.output.substr(0, 400);
  EXPECT_EQ(result.output.find("Writing"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("BIG.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "BIG.PRJ\nBIG.XRJ\n");
}

TEST(Faults, ExhaustedStorageWhileReadingOnSeveralThreads) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  TempDir dir;
  write_file(dir.file("BIG.PRJ"), distinct_labels(3'000'000));
  write_file(dir.file("BIG.XRJ"), kEarlier);
  std::string console = dir.file("console.txt");
  // A child of the test itself, so that the run can be told to spread its analysis whatever the
  // processors; the limit leaves room for the threads but not for three million names.
  pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    rlimit limit{512 << 20, 512 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    std::FILE* out = std::fopen(console.c_str(), "w");
    RunEnvironment environment;
    environment.out = out;
    environment.err = out;
    environment.keyboard_fd = -1;
    environment.worker_threads = 3;
    int status = run_tessavor({dir.file("BIG.PRJ")}, environment);
    std::fclose(out);
    ::_exit(status);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  std::string output = read_file(console);
  EXPECT_TRUE(ends_with(output, "Memory error...aborting\n")) << output.substr(0, 400);
  EXPECT_EQ(output.find("Writing"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("BIG.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "BIG.PRJ\nBIG.XRJ\nconsole.txt\n");
}

// A file large enough for threads, whose analysis on one thread takes a few megabytes.
std::string many_repeated_names(int lines) {
  std::string text;
  char line[96];
  for (int i = 0; i < lines; ++i) {
    std::snprintf(line, sizeof line, "LABEL L%05d\n$V%d = %%%d + $W%d\nJUMP L%05d\n", i % 5000,
                  i % 700, i % 10, i % 300, (i * 7) % 5000);
    text += line;
  }
  return text;
}

// Every thread reserves address space (a stack of 8 MiB, its share of the heap) that `ulimit -v`
// counts: a run under a limit that one thread's work fits in must not fail for its threads.
TEST(Faults, AnAddressSpaceLimitKeepsTheRunOnOneThread) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  TempDir dir;
  write_file(dir.file("BIG.PRJ"), many_repeated_names(120'000));
  ChildOptions options = in_directory(dir.path());
  options.before_exec = [] { ::setenv("SOURCE_DATE_EPOCH", "0", 1); };
  ChildResult free_run = run_child({"BIG.PRJ"}, options);
  ASSERT_EQ(free_run.status, 0) << free_run.output.substr(0, 400);
  std::string free_report = read_file(dir.file("BIG.XRJ"));

  options.before_exec = [] {
    ::setenv("SOURCE_DATE_EPOCH", "0", 1);
    rlimit limit{30 << 20, 30 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  ChildResult limited_run = run_child({"BIG.PRJ"}, options);
  EXPECT_EQ(limited_run.status, 0) << limited_run.output.substr(0, 400);
  // Compared as a whole: the console text and the report run to megabytes.
  EXPECT_TRUE(limited_run.output == free_run.output);
  EXPECT_TRUE(read_file(dir.file("BIG.XRJ")) == free_report);
}

TEST(Faults, FullDiskWhileTheReportIsWritten) {
#ifdef TESSAVOR_THREAD_SANITIZED
  GTEST_SKIP() << "ThreadSanitizer's signal handling lets an ignored SIGXFSZ end the process";
#endif
  struct Case {
    const char* what;
    int labels;
    rlim_t file_size_limit;
  } cases[] = {
      {"nothing can be written", 20'000, 0},  // a report of about 1.5 MB
      {"the first block fits", 20'000, 70 * 1024},
      // A report of about 14 MB, whose first 4 MB are handed to the write-out before it fails.
      {"the disk fills after the write-out started", 100'000, 6 * 1024 * 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("MANY.PRJ"), distinct_labels(c.labels));
    write_file(dir.file("MANY.XRJ"), kEarlier);
    ChildOptions options = in_directory(dir.path());
    rlim_t limit_bytes = c.file_size_limit;
    options.before_exec = [limit_bytes] {
      ::signal(SIGXFSZ, SIG_DFL);  // the program itself must see to a failing write
      rlimit limit{limit_bytes, limit_bytes};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    ChildResult result = run_child({"MANY.PRJ"}, options);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(ends_with(result.output,
                          "Writing Cross Reference Output Data...\n"
                          "Error writing output file...\n"))
        << result.output.substr(result.output.size() > 300 ? result.output.size() - 300 : 0);
    EXPECT_EQ(read_file(dir.file("MANY.XRJ")), kEarlier);
    EXPECT_EQ(list_directory(dir.path()), "MANY.PRJ\nMANY.XRJ\n");
  }
}

}  // namespace
