// Tests of what the process sees to before a run: standard descriptors that the caller closed,
// and a CPU-time limit that would kill it outright.
#include "platform/process_setup.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "driver/messages.h"
#include "driver/run.h"
#include "report/golden.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";
constexpr std::size_t kOutputBuffer = 8192;  // the C library's buffer of a closed stdout

std::string project_of(int lines) {
  std::string project;
  for (int line = 1; line <= lines; ++line) {
    project += "LABEL L" + std::to_string(line % 700) + "\n$V" + std::to_string(line % 300) + "\n";
  }
  return project;
}

// A project file, and a name for it padded with slashes, such that a full output buffer goes
// out while "Writing Cross Reference Output Data..." is printed, when the report is open. A
// closed standard output would then send the buffer's console text into the report.
struct BufferFillingRun {
  std::string project;
  std::string name;
};

BufferFillingRun buffer_filling_run() {
  TempDir dir;
  for (int lines = 20'000;; lines += 700) {
    BufferFillingRun run{project_of(lines), "DEMO.PRJ"};
    write_file(dir.file("DEMO.PRJ"), run.project);
    std::string output = run_child({run.name}, in_directory(dir.path())).output;
    std::size_t writing = output.find(kWriting);
    if (writing == std::string::npos) return {};
    // ".//DEMO.PRJ" and each further slash put the text a byte later.
    std::size_t at = writing + 3;
    std::size_t slashes = (kOutputBuffer - 20 - at % kOutputBuffer) % kOutputBuffer;
    if (slashes > 3000) continue;
    run.name = "./" + std::string(slashes + 1, '/') + "DEMO.PRJ";
    return run;
  }
}

// A closed descriptor must not be taken by the project file or the temporary report: console
// text would then go into the report. The report is whole or the earlier one stays.
TEST(ProcessSetup, ClosedStandardDescriptors) {
  BufferFillingRun run = buffer_filling_run();
  ASSERT_FALSE(run.project.empty());
  TempDir reference;
  write_file(reference.file("DEMO.PRJ"), run.project);
  ASSERT_EQ(run_child({run.name}, in_directory(reference.path())).status, 0);
  std::string project_name = run.name;
  for (char& byte : project_name) byte = static_cast<char>(std::toupper(byte));
  std::string expected = with_masked_stamp(read_file(reference.file("DEMO.XRJ")), project_name);

  struct Case {
    const char* what;
    int closed;
    bool name_given;
    int status;
    bool replaced;  // the earlier report is replaced by the new one
  } cases[] = {
      {"standard output closed: the console text is lost", 1, true, 1, true},
      {"standard error closed", 2, true, 0, true},
      {"standard input closed, name given", 0, true, 0, true},
      {"standard input closed, name asked for", 0, false, 1, false},
      {"standard output closed, name typed", 1, false, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), run.project);
    write_file(dir.file("DEMO.XRJ"), kEarlier);
    ChildOptions options = in_directory(dir.path(), run.name + "\n");
    int closed = c.closed;
    options.before_exec = [closed] { ::close(closed); };
    std::vector<std::string> arguments;
    if (c.name_given) arguments.push_back(run.name);
    ChildResult result = run_child(arguments, options);
    EXPECT_EQ(result.status, c.status) << result.output.substr(0, 300);
    std::string report = read_file(dir.file("DEMO.XRJ"));
    if (c.replaced) {
      EXPECT_TRUE(same_report(with_masked_stamp(report, project_name), expected));
    } else {
      EXPECT_TRUE(report == kEarlier) << report.substr(0, 300);
    }
    EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
  }
}

// Runs `body` in a child with no core dumps and the CPU-time limit `limit`, after the process
// set-up; returns its wait status.
template <typename Body>
int in_limited_child(rlimit limit, Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (::setrlimit(RLIMIT_CPU, &limit) != 0) ::_exit(125);
    set_up_process();
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

// At a hard CPU-time limit the system sends SIGKILL; a soft one equal to it (`ulimit -t` sets
// both) is lowered by a second, so that SIGXCPU, which can be caught, comes first. Any other
// limit stays as it was.
TEST(ProcessSetup, LeavesASecondBeforeAHardCpuLimit) {
  struct Case {
    const char* what;
    rlimit limit;
    rlim_t soft_after;
  } cases[] = {
      {"ulimit -t 5", {5, 5}, 4},
      {"ulimit -t 2", {2, 2}, 1},
      {"one second only: none to spare", {1, 1}, 1},
      {"a soft limit below the hard one", {3, 10}, 3},
      {"a soft limit only", {7, RLIM_INFINITY}, 7},
      {"no limit", {RLIM_INFINITY, RLIM_INFINITY}, RLIM_INFINITY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    int status = in_limited_child(c.limit, [&answer] {
      rlimit after{};
      ::getrlimit(RLIMIT_CPU, &after);
      if (::write(answer[1], &after, sizeof after) != sizeof after) ::_exit(3);
    });
    ::close(answer[1]);
    rlimit after{};
    ASSERT_EQ(::read(answer[0], &after, sizeof after), static_cast<ssize_t>(sizeof after));
    ::close(answer[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(after.rlim_cur, c.soft_after);
    EXPECT_EQ(after.rlim_max, c.limit.rlim_max);
  }
}

// A report write that never ends, spending CPU time as a long listing does, a lock taken at
// every turn as the listing takes them: ThreadSanitizer hands a signal on only at such calls.
ssize_t spend_cpu_time_forever(int, const void*, std::size_t) {
  std::mutex mutex;
  volatile unsigned long turns = 0;
  for (;;) {
    std::lock_guard<std::mutex> lock(mutex);
    turns = turns + 1;
  }
}

// A run under `ulimit -t 2` that reaches the limit while it writes its report: SIGXCPU ends it
// a second early, and its handler removes the temporary file that SIGKILL would leave.
TEST(ProcessSetup, AHardCpuLimitWhileTheReportIsWrittenLeavesNoTemporaryFile) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL TOP\n$A = $A + %1\nJUMP TOP\n");
  write_file(dir.file("A.XRJ"), kEarlier);
  std::string project = dir.file("A.PRJ");
  int status = in_limited_child(rlimit{2, 2}, [&project] {
    RunEnvironment environment;
    environment.out = std::fopen("/dev/null", "w");
    environment.keyboard_fd = -1;
    environment.test_seams.write_bytes = spend_cpu_time_forever;
    run_tessavor({project}, environment);
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXCPU);
  EXPECT_EQ(read_file(dir.file("A.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "A.PRJ\nA.XRJ\n");
}

}  // namespace
