// End-to-end tests of runs whose allocations fail on purpose, one at a time or all from a
// chosen moment: each run ends with a whole report and status 0, or with "Memory error...
// aborting", status 1 and the earlier report byte for byte; no temporary file is ever left.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "driver/run.h"
#include "report/parallel_listing.h"
#include "support/child_process.h"
#include "support/failing_allocation.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";
const std::string kMemoryError = "Memory error...aborting\n";
// A project whose analysis and listings spread over four threads with the sizes the threaded
// sweep sets, yet small enough that a run for each of its allocations stays quick.
constexpr int kThreadedRunLabels = 6'000;

// `count` labels of names longer than the listing plans its slices for, so that the listing
// threads' buffers grow, each jumped to from two places: for 10,000 labels a report of 2.5 MB,
// each of whose two listings has many more slices than the threads have buffers, so every
// buffer is used again.
std::string long_named_labels(int count) {
  std::string text;
  char line[128];
  for (int i = 0; i < count; ++i) {
    std::snprintf(
        line, sizeof line,
        "LABEL A_LABEL_WHOSE_NAME_IS_FAR_LONGER_THAN_THE_LISTING_PLANS_ITS_SLICES_FOR_%05d\n", i);
    text += line;
    for (int from = 1; from <= 2; ++from) {
      std::snprintf(
          line, sizeof line,
          "JUMP A_LABEL_WHOSE_NAME_IS_FAR_LONGER_THAN_THE_LISTING_PLANS_ITS_SLICES_FOR_%05d\n",
          (i * 7 + from * 1013) % count);
      text += line;
    }
  }
  return text;
}

// The failure of the current forked run, armed when the report's time stamp is asked for,
// which is as the report begins: the analysis before it is left alone.
AllocationFailure failure_from_the_report;

std::tm tell_the_time() {
  std::tm time{};
  time.tm_year = 124;
  time.tm_mday = 1;
  return time;
}

std::tm arm_and_tell_the_time() {
  arm_allocation_failure(failure_from_the_report);
  return tell_the_time();
}

// The end of the console text, where a run's last message is.
std::string tail_of(const std::string& console) {
  return console.substr(console.size() > 200 ? console.size() - 200 : 0);
}

struct ForkedRun {
  int status = -1;  // the run's status; -1 when the child was killed, 99 when nothing failed
  int signal = 0;
  std::string console;
};

// Where a forked run arms its failure: as the report begins, or before anything of the run.
enum class ArmedFrom { report, run };

// Runs the program on `project` in a child of the test, whose work goes on four threads
// whatever the processors, with `failure` armed from where `from` says.
ForkedRun run_with_failure(const std::string& project, const AllocationFailure& failure,
                           ArmedFrom from = ArmedFrom::report, const RunTestSeams& seams = {}) {
  TempDir console_dir;
  std::string console = console_dir.file("console.txt");
  failure_from_the_report = failure;
  pid_t child = ::fork();
  if (child == 0) {
    std::FILE* out = std::fopen(console.c_str(), "w");
    RunEnvironment environment;
    environment.out = out;
    environment.keyboard_fd = -1;
    environment.worker_threads = 4;
    environment.clock = from == ArmedFrom::report ? arm_and_tell_the_time : tell_the_time;
    environment.test_seams = seams;
    const std::vector<std::string> arguments{project};
    if (from == ArmedFrom::run) arm_allocation_failure(failure);
    int status = run_tessavor(arguments, environment);
    long failed = disarm_allocation_failure();
    std::fclose(out);
    ::_exit(failure.failures > 0 && failed == 0 ? 99 : status);
  }
  ForkedRun run;
  int status = 0;
  if (child == -1 || ::waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.console = read_file(console);
  return run;
}

// A buffer of a listing thread that cannot grow leaves its slice to the calling thread, and the
// buffer fit for the next slice; storage exhausted on the calling thread too ends the run with
// the memory message.
TEST(AllocationFaults, StorageExhaustedWhileTheListingsAreFormattedOnThreads) {
  constexpr long kAll = 1'000'000'000;
  constexpr std::size_t kGrowth = 40 * 1024;  // a buffer grown past the 32 KB of a slice
  struct Case {
    const char* what;
    AllocationFailure failure;
    int status;
  } cases[] = {
      {"the first growth on a listing thread", {kGrowth, true, 0, 1}, 0},
      {"the fifth growth on a listing thread", {kGrowth, true, 4, 1}, 0},
      {"every growth on the listing threads", {kGrowth, true, 0, kAll}, 0},
      {"every growth on any thread", {kGrowth, false, 0, kAll}, 0},
      {"everything on the listing threads", {0, true, 0, kAll}, 0},
      {"everything from the report's start", {0, false, 0, kAll}, 1},
  };
  TempDir dir;
  std::string project = dir.file("LONG.PRJ");
  write_file(project, long_named_labels(10'000));
  ForkedRun reference = run_with_failure(project, AllocationFailure{0, false, 0, 0});
  ASSERT_EQ(reference.status, 0) << reference.console;
  const std::string report = read_file(dir.file("LONG.XRJ"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The calling thread formats a slice itself when it is due before a listing thread took it,
    // so on a busy machine the listing threads may grow no buffer at all: run again until the
    // armed failure was met.
    ForkedRun run;
    for (int attempt = 0; attempt < 20 && (attempt == 0 || run.status == 99); ++attempt) {
      write_file(dir.file("LONG.XRJ"), kEarlier);
      run = run_with_failure(project, c.failure);
    }
    EXPECT_EQ(run.signal, 0);
    ASSERT_EQ(run.status, c.status) << tail_of(run.console);
    if (c.status == 0) {
      EXPECT_TRUE(run.console == reference.console);
      EXPECT_TRUE(read_file(dir.file("LONG.XRJ")) == report);
    } else {
      EXPECT_TRUE(ends_with(run.console, "Writing Cross Reference Output Data...\n" + kMemoryError))
          << tail_of(run.console);
      EXPECT_EQ(read_file(dir.file("LONG.XRJ")), kEarlier);
    }
    EXPECT_EQ(list_directory(dir.path()), "LONG.PRJ\nLONG.XRJ\n");
  }
}

// Every allocation of a run on four threads in turn fails alone, over a project large enough
// that its analysis, its listings and the report's write-out all go on workers: the run gets by
// without it or gives the memory message, never ends by a signal, and leaves the complete new
// report or the earlier one byte for byte, and no temporary file. The threads' timing changes
// how many allocations a run makes; the sweep ends at the first run in which none failed.
TEST(AllocationFaults, AnySingleAllocationOfAThreadedRunFails) {
  TempDir dir;
  std::string project = dir.file("LONG.PRJ");
  write_file(project, long_named_labels(kThreadedRunLabels));
  RunTestSeams seams;
  seams.smallest_parallel_file = 0;
  seams.parallel_chunk_bytes = 16 * 1024;
  seams.listing = ListingThreads{4, nullptr, {16 * 1024, 0, nullptr}};
  seams.writeback.range_bytes = 64 * 1024;
  write_file(dir.file("LONG.XRJ"), kEarlier);
  ForkedRun reference = run_with_failure(project, {0, false, 0, 0}, ArmedFrom::run, seams);
  ASSERT_EQ(reference.status, 0) << reference.console;
  const std::string report = read_file(dir.file("LONG.XRJ"));
  long tried = 0;
  int memory_errors = 0;
  int signalled = 0;
  std::string first_signal;
  for (long nth = 1; nth <= 100'000 && !HasFailure(); ++nth) {
    write_file(dir.file("LONG.XRJ"), kEarlier);
    ForkedRun run = run_with_failure(project, {0, false, nth - 1, 1}, ArmedFrom::run, seams);
    if (run.status == 99) break;
    SCOPED_TRACE(testing::Message() << "allocation " << nth);
    ++tried;
    if (run.signal != 0) {  // counted, so that the sweep tells how many of its points crash
      if (signalled++ == 0)
        first_signal = (testing::Message() << nth << " by signal " << run.signal).GetString();
      continue;
    }
    if (run.status == 0) {
      EXPECT_TRUE(run.console == reference.console) << tail_of(run.console);
      EXPECT_TRUE(read_file(dir.file("LONG.XRJ")) == report);
    } else {
      ++memory_errors;
      EXPECT_EQ(run.status, 1);
      EXPECT_TRUE(ends_with(run.console, kMemoryError)) << tail_of(run.console);
      EXPECT_EQ(read_file(dir.file("LONG.XRJ")), kEarlier);
    }
    EXPECT_EQ(list_directory(dir.path()), "LONG.PRJ\nLONG.XRJ\n");
  }
  std::printf("%ld allocation points of a threaded run tried: %d memory errors, %d signals\n",
              tried, memory_errors, signalled);
  RecordProperty("allocation_points", static_cast<int>(tried));
  EXPECT_EQ(signalled, 0) << "of " << tried << " allocation points, the first " << first_signal;
  EXPECT_GT(memory_errors, 0);
}

// Runs the test build of the program, whose `nth` allocation fails.
ChildResult run_failing_at(int nth, const std::string& directory,
                           const std::vector<std::string>& arguments) {
  ChildOptions options = in_directory(directory);
  options.program = TESSAVOR_FAILING_ALLOCATION_BINARY;
  std::string value = std::to_string(nth);
  options.before_exec = [value] {
    ::setenv(kFailingAllocationVariable, value.c_str(), 1);
    ::setenv("SOURCE_DATE_EPOCH", "0", 1);
  };
  return run_child(arguments, options);
}

// Every allocation of a whole run in turn, the first of all (before the run has begun) among
// them, fails alone: the run either gets by without it or gives the memory message.
TEST(AllocationFaults, AnySingleAllocationOfARunFails) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* file;       // what the run writes, an earlier one of which must stay whole
    int failure_status;     // once the run has begun
    bool message_on_error;  // the memory message goes to standard error, not standard output
    std::string message;
  } cases[] = {
      {"a report", {"DEMO.PRJ"}, "DEMO.XRJ", 1, false, kMemoryError},
      {"a tags file", {"--tags", "DEMO.PRJ"}, "tags", 2, true, "tessavor: memory exhausted\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"),
               read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/DEMO.PRJ"));
    ChildResult reference = run_failing_at(0, dir.path(), c.arguments);
    ASSERT_EQ(reference.status, 0) << reference.output << reference.errors;
    const std::string written = read_file(dir.file(c.file));
    const std::string listing = list_directory(dir.path());
    int memory_errors = 0;
    for (int nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth);
      write_file(dir.file(c.file), kEarlier);
      ChildResult run = run_failing_at(nth, dir.path(), c.arguments);
      EXPECT_EQ(run.signal, 0);
      // Before the arguments tell what the run is, the memory message is a report run's.
      bool early = run.status == 1 && run.output == kMemoryError;
      bool late = run.status == c.failure_status &&
                  ends_with(c.message_on_error ? run.errors : run.output, c.message);
      if (nth == 1) {
        EXPECT_TRUE(early) << run.status << ": " << run.output << run.errors;
      }
      if (run.status == 0) {
        EXPECT_EQ(run.output, reference.output);
        EXPECT_TRUE(read_file(dir.file(c.file)) == written);
      } else {
        ++memory_errors;
        EXPECT_TRUE(early || late) << run.status << ": " << run.output << run.errors;
        EXPECT_EQ(read_file(dir.file(c.file)), kEarlier);
      }
      EXPECT_EQ(list_directory(dir.path()), listing);
      if (contains(run.errors, kNoAllocationFailed) || HasFailure() || nth == 10'000) break;
    }
    EXPECT_GT(memory_errors, 0);
  }
}

}  // namespace
