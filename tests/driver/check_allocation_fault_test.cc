// End-to-end tests of check runs whose allocations fail on purpose, every one of them in turn:
// each run either finds what a run without failures finds, or ends with the memory message and
// status 2, never with a crash or an abort, and its findings are never garbled.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "driver/run.h"
#include "support/failing_allocation.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// A file of suppressions, a known and an unknown code among them, whose calls and jumps the
// library of its folder's declarations file answers in part.
constexpr const char* kMenu =
    "' tessavor disable-file=TSV302\n"
    "LABEL TOP\n"
    "' tessavor disable=TSV103\n"
    "CALL MISSING\n"
    "CALL PRINTLIST\n"
    "JUMP LIBTOP\n"
    "JUMP SCHEDULER\n"
    "PROCEDURE UNUSED\n"
    "' tessavor disable=TSV999\n"
    "JUMP NOWHERE\n"
    "EXECUTE GONE.PRJ\n"
    "JUMP TOP\n";
constexpr const char* kLibrary = "PROCEDURE PRINTLIST\nLABEL LIBTOP\n";
constexpr const char* kDeclarations =
    "# the printer library, and a label of the host application\n"
    "library PRINTLIB.PRJ\n"
    "label SCHEDULER\n";

// Before the arguments tell what the run is, the memory message is a report run's, on
// standard output.
const std::string kReportMemoryError = "Memory error...aborting\n";
const std::string kCheckMemoryError = "tessavor: memory exhausted\n";

struct ForkedCheck {
  int status = -1;  // -1 when the child was killed
  int signal = 0;
  long failed = 0;  // allocations that failed
  std::string out;
  std::string err;
};

// Runs `arguments` in a child of the test, whose allocation `nth` (from 1; 0 for none) fails.
ForkedCheck check_failing_at(long nth, const std::vector<std::string>& arguments,
                             const TempDir& streams) {
  const std::string out_path = streams.file("out.txt");
  const std::string err_path = streams.file("err.txt");
  pid_t child = ::fork();
  if (child == 0) {
    RunEnvironment environment;
    environment.out = std::fopen(out_path.c_str(), "w");
    environment.err = std::fopen(err_path.c_str(), "w");
    environment.keyboard_fd = -1;
    environment.worker_threads = 1;  // one thread, so that the nth allocation is the same each run
    if (nth > 0) arm_allocation_failure(AllocationFailure{0, false, nth - 1, 1});
    int status = run_tessavor(arguments, environment);
    long failed = disarm_allocation_failure();
    std::fclose(environment.out);
    std::fclose(environment.err);
    // The count of failures travels in the status's high bits: it is 0 or 1.
    ::_exit(status + 16 * static_cast<int>(failed));
  }
  ForkedCheck run;
  int status = 0;
  if (child == -1 || ::waitpid(child, &status, 0) != child) return run;
  if (WIFEXITED(status)) {
    run.status = WEXITSTATUS(status) % 16;
    run.failed = WEXITSTATUS(status) / 16;
  }
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.out = read_file(out_path);
  run.err = read_file(err_path);
  return run;
}

TEST(CheckAllocationFaults, AnySingleAllocationOfACheckFails) {
  TempDir dir;
  write_file(dir.file("MENU.PRJ"), kMenu);
  write_file(dir.file("PRINTLIB.PRJ"), kLibrary);
  write_file(dir.file("tessavor.decl"), kDeclarations);
  const std::string menu = dir.file("MENU.PRJ");
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
  } cases[] = {
      {"a file on its own", {"--check", menu}},
      {"the folder as one program", {"--check", "--project", menu, dir.file("PRINTLIB.PRJ")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir streams;
    ForkedCheck reference = check_failing_at(0, c.arguments, streams);
    ASSERT_EQ(reference.status, 1) << reference.out << reference.err;
    ASSERT_TRUE(contains(reference.out, "TSV102")) << reference.out;  // JUMP NOWHERE
    ASSERT_TRUE(contains(reference.out, "TSV401")) << reference.out;  // TSV999
    ASSERT_EQ(reference.err, "");
    long points = 0;
    int memory_errors = 0;
    bool begun = false;
    for (long nth = 1; nth <= 100'000; ++nth) {
      SCOPED_TRACE(testing::Message() << "allocation " << nth);
      ForkedCheck run = check_failing_at(nth, c.arguments, streams);
      ASSERT_EQ(run.signal, 0);
      if (run.failed == 0) break;  // the run made fewer allocations
      ++points;
      // Only while the command line is still being read, before any run got further.
      bool early = !begun && run.status == 1 && run.out == kReportMemoryError && run.err.empty();
      bool memory_error = run.status == 2 && run.err == kCheckMemoryError &&
                          reference.out.compare(0, run.out.size(), run.out) == 0;
      bool got_by = run.status == reference.status && run.out == reference.out && run.err.empty();
      if (!early && !memory_error && !got_by) {
        ADD_FAILURE() << run.status << "\n" << run.out << run.err;
        break;
      }
      begun = begun || !early;
      if (early || memory_error) ++memory_errors;
    }
    std::printf("%s: %ld allocation points tried, %d ended with the memory message\n", c.what,
                points, memory_errors);
    EXPECT_GT(points, 0);
    EXPECT_GT(memory_errors, 0);
  }
}

}  // namespace
