// Tests of the temporary report file when the run is interrupted, and of a console that goes
// away while the run writes.
#include "driver/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/temp_dir.h"

namespace {

// Forks a child that runs `body` and returns its wait status.
template <typename Body>
int in_child(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(ReportFile, EndingSignalRemovesTheTemporaryFile) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    write_file(dir.file("R.XRJ"), "earlier\r\n");
    int status = in_child([&] {
      std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
      if (!report || ::write(report->fd, "half", 4) != 4) ::_exit(2);
      ::raise(signal_number);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
    EXPECT_EQ(read_file(dir.file("R.XRJ")), "earlier\r\n");
  }
}

TEST(ReportFile, SignalsAreLeftAloneOnceTheReportIsInPlace) {
  TempDir dir;
  int status = in_child([&] {
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    if (!report || !commit_report_file(*report)) ::_exit(2);
    struct sigaction action {};
    ::sigaction(SIGTERM, nullptr, &action);
    ::_exit(action.sa_handler == SIG_DFL ? 0 : 3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
}

TEST(ReportFile, ClosedConsolePipeStillGivesTheWholeReport) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), "LABEL TOP\n$A = $A + %1\nJUMP TOP\n");
  int console[2];
  ASSERT_EQ(::pipe(console), 0);
  ::close(console[0]);  // nobody reads the console
  int status = in_child([&] {
    ::dup2(console[1], 1);
    int no_input = ::open("/dev/null", O_RDONLY);
    ::dup2(no_input, 0);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    ::signal(SIGPIPE, SIG_DFL);
    ::execl(TESSAVOR_BINARY, TESSAVOR_BINARY, "DEMO.PRJ", static_cast<char*>(nullptr));
    ::_exit(127);
  });
  ::close(console[1]);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);  // the console text was lost
  std::string report = read_file(dir.file("DEMO.XRJ"));
  EXPECT_NE(report.find("************ END OF REPORT ************\r\n"), std::string::npos);
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
}

}  // namespace
