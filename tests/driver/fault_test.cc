// End-to-end tests of runs that fail part-way: exhausted storage while reading, and a full disk
// while the report is written. Each must end with its message and status 1, leave no report or
// temporary file, and keep an earlier report byte for byte.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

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

// A run of the program in a child of the test itself, so that it can be told to spread its work
// whatever the processors: `set_up` adjusts the run's settings, `before` the child's process (a
// limit, say). Its console goes to console.txt in `dir`.
struct ForkedRun {
  int status = -1;      // the exit status, or -1 when the child did not exit
  long peak_kib = 0;    // the child's largest resident size
  std::string console;  // what the run printed
};

ForkedRun run_forked(const TempDir& dir, const std::vector<std::string>& arguments,
                     const std::function<void(RunEnvironment&)>& set_up,
                     const std::function<void()>& before = {}) {
  std::string console = dir.file("console.txt");
  pid_t child = ::fork();
  if (child == 0) {
    if (before) before();
    std::FILE* out = std::fopen(console.c_str(), "w");
    RunEnvironment environment;
    environment.out = out;
    environment.err = out;
    environment.keyboard_fd = -1;
    set_up(environment);
    int status = run_tessavor(arguments, environment);
    std::fclose(out);
    ::_exit(status);
  }
  ForkedRun run;
  int status = 0;
  rusage usage{};
  if (child == -1 || ::wait4(child, &status, 0, &usage) != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.peak_kib = usage.ru_maxrss;
  run.console = read_file(console);
  return run;
}

TEST(Faults, ExhaustedStorageWhileReadingOnSeveralThreads) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers reserve more address space than the limit allows";
#endif
  TempDir dir;
  write_file(dir.file("BIG.PRJ"), distinct_labels(3'000'000));
  write_file(dir.file("BIG.XRJ"), kEarlier);
  // The limit leaves room for the threads but not for three million names (about 290 MB of
  // nodes, names, index and list).
  ForkedRun run = run_forked(
      dir, {dir.file("BIG.PRJ")},
      [](RunEnvironment& environment) { environment.worker_threads = 3; },
      [] {
        rlimit limit{256 << 20, 256 << 20};
        ::setrlimit(RLIMIT_AS, &limit);
      });
  EXPECT_EQ(run.status, 1);
  EXPECT_TRUE(ends_with(run.console, "Memory error...aborting\n")) << run.console.substr(0, 400);
  EXPECT_EQ(run.console.find("Writing"), std::string::npos);
  EXPECT_EQ(read_file(dir.file("BIG.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "BIG.PRJ\nBIG.XRJ\nconsole.txt\n");
}

// Two threads on windows of 512 KiB, whatever the file's size.
void spread_in_small_windows(RunEnvironment& environment) {
  environment.worker_threads = 2;
  environment.test_seams.parallel_chunk_bytes = 64 << 10;
  environment.test_seams.smallest_parallel_file = 0;
}

// The pages the process holds in memory now, in KiB.
long resident_kib() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// A line of a few bytes and a run of carriage returns many windows long, which the reader drops:
// the run on several threads must not keep the whole run of them in memory (nor scan it again
// for every window it grew by), however long it is.
TEST(Faults, ALongRunOfCarriageReturnsIsNotHeldOnSeveralThreads) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory hides what the run holds";
#endif
  TempDir dir;
  constexpr int kMiBOfReturns = 16;
  {
    std::FILE* project = std::fopen(dir.file("CR.PRJ").c_str(), "wb");
    ASSERT_NE(project, nullptr);
    std::fputs("CALL A $B", project);
    const std::string returns(1 << 20, '\r');
    for (int i = 0; i < kMiBOfReturns; ++i) std::fwrite(returns.data(), 1, returns.size(), project);
    std::fputs(" %1\nLABEL END\n", project);
    std::fclose(project);
  }
  long resident_before = resident_kib();
  ForkedRun run = run_forked(dir, {dir.file("CR.PRJ")}, spread_in_small_windows);
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_LT(run.peak_kib - resident_before, 8 * 1024)
      << "KiB held beyond the test's own, for " << kMiBOfReturns << " MiB of carriage returns";
  std::string report = read_file(dir.file("CR.XRJ"));
  for (const char* name : {"A ", "$B ", "%1 ", "END "}) {
    EXPECT_NE(report.find(std::string(": ") + name), std::string::npos) << name;
  }
}

// A line of 253 "$" bytes names 252 variables, 32 KiB of names for 254 bytes of the file: the
// run on several threads holds back the recordings of a window's lines until they are replayed,
// and must not hold a hundred times the window for lines like these.
TEST(Faults, DenseLinesAreNotHeldBackWholeOnSeveralThreads) {
#ifdef TESSAVOR_SANITIZED
  GTEST_SKIP() << "the sanitizers' own memory hides what the run holds";
#endif
  TempDir dir;
  {
    const std::string line = std::string(253, '$') + "\n";
    std::string lines;
    for (int i = 0; i < 4096; ++i) lines += line;  // 1 MiB, two windows
    write_file(dir.file("DENSE.PRJ"), lines);
  }
  long resident_before = resident_kib();
  ForkedRun run = run_forked(dir, {dir.file("DENSE.PRJ"), "/NL"}, spread_in_small_windows);
  EXPECT_EQ(run.status, 0) << run.console;
  EXPECT_LT(run.peak_kib - resident_before, 24 * 1024)
      << "KiB held beyond the test's own, for 1 MiB of dense lines";
  EXPECT_NE(read_file(dir.file("DENSE.XRJ")).find("Total # of Symbols:  252"), std::string::npos);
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

// The signal a host program (libFuzzer's timer, say) sends itself during the report's write, and
// how often its own handler has seen it.
int host_signal = 0;
volatile sig_atomic_t host_handled = 0;

void host_handler(int) { host_handled = 1; }
void host_handler_with_information(int, siginfo_t*, void*) { host_handled = 1; }

// The report's first write raises the host's signal; a write its handler did not see fails.
ssize_t write_after_the_hosts_signal(int fd, const void* data, std::size_t size) {
  if (host_signal != 0) {
    int signal_number = host_signal;
    host_signal = 0;
    ::raise(signal_number);
  }
  if (host_handled == 0) {
    errno = EIO;
    return -1;
  }
  return ::write(fd, data, size);
}

// A signal for which the program the run is part of has a handler of its own stays with that
// handler while the report is written: the run neither removes its temporary file for it nor
// ends, and the report is whole.
TEST(Faults, ASignalTheHostHandlesStaysWithItsHandler) {
  struct Case {
    const char* what;
    int signal_number;
    bool with_information;  // the handler is an SA_SIGINFO one
  } cases[] = {
      {"a fuzzer's timer", SIGALRM, false},
      {"an interrupt", SIGINT, false},
      {"a handler given the signal's information", SIGUSR2, true},
  };
  TempDir dir;
  write_file(dir.file("A.PRJ"), distinct_labels(2000));
  auto fixed_stamp = [](RunEnvironment& environment) { environment.source_date_epoch = "0"; };
  ForkedRun reference = run_forked(dir, {dir.file("A.PRJ")}, fixed_stamp);
  ASSERT_EQ(reference.status, 0) << reference.console;
  const std::string report = read_file(dir.file("A.XRJ"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(dir.file("A.XRJ"), kEarlier);
    host_signal = c.signal_number;
    host_handled = 0;
    bool with_information = c.with_information;
    int signal_number = c.signal_number;
    ForkedRun run = run_forked(
        dir, {dir.file("A.PRJ")},
        [&fixed_stamp](RunEnvironment& environment) {
          fixed_stamp(environment);
          environment.test_seams.write_bytes = write_after_the_hosts_signal;
        },
        [with_information, signal_number] {
          struct sigaction action {};
          sigemptyset(&action.sa_mask);
          if (with_information) {
            action.sa_flags = SA_SIGINFO;
            action.sa_sigaction = host_handler_with_information;
          } else {
            action.sa_handler = host_handler;
          }
          ::sigaction(signal_number, &action, nullptr);
        });
    EXPECT_EQ(run.status, 0) << run.console.substr(
        run.console.size() > 300 ? run.console.size() - 300 : 0);
    EXPECT_TRUE(read_file(dir.file("A.XRJ")) == report);
    EXPECT_EQ(list_directory(dir.path()), "A.PRJ\nA.XRJ\nconsole.txt\n");
  }
}

}  // namespace
