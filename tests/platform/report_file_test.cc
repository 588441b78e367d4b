// Tests of the temporary report file when the run is interrupted, and of a console that goes
// away while the run writes.
#include "platform/report_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/descriptor_io.h"
#include "report/report_writeback.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

#ifdef TESSAVOR_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Forks a child that runs `body` and returns its wait status. A signal that dumps core leaves
// no core file.
template <typename Body>
int in_child(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(ReportFile, EndingSignalRemovesTheTemporaryFile) {
  for (int signal_number :
       {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
        SIGPWR, SIGABRT, SIGSEGV, SIGSYS, SIGRTMIN + 1, SIGRTMAX}) {
    SCOPED_TRACE(signal_number);
    TempDir dir;
    write_file(dir.file("R.XRJ"), "earlier\r\n");
    int status = in_child([&] {
      std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
      if (!report || ::write(report->fd, "half", 4) != 4) ::_exit(2);
      ::raise(signal_number);
    });
    if (kSanitized && signal_number == SIGSEGV) {
      // The sanitizers' own handler was there before, so the signal stays theirs: it reports and
      // exits, and the temporary file stays as with any handler of a program the run is part of.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0) << status;
      EXPECT_EQ(read_file(dir.file("R.XRJ")), "earlier\r\n");
      continue;
    }
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
    EXPECT_EQ(read_file(dir.file("R.XRJ")), "earlier\r\n");
  }
}

// While the write-out thread runs, an ending signal, whether sent to the writing thread or to
// the process, still removes the temporary file before it ends the process.
TEST(ReportFile, EndingSignalRemovesTheTemporaryFileWhileItIsWrittenOut) {
  struct Case {
    int signal_number;
    bool to_the_process;
  } cases[] = {{SIGINT, false}, {SIGTERM, true}, {SIGHUP, true}, {SIGUSR1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.signal_number << (c.to_the_process ? " to the process" : " to the thread"));
    TempDir dir;
    write_file(dir.file("R.XRJ"), "earlier\r\n");
    int status = in_child([&] {
      std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
      if (!report) ::_exit(2);
      WorkerPool pool(2);
      ReportWriteback writeback(report->fd, WritebackSettings{64 * 1024, nullptr}, pool);
      TextWriter writer = text_writer_for_fd(report->fd, write_descriptor);
      follow_writes(writer, writeback);
      std::string block(1000, 'x');
      for (int i = 0; i < 1000; ++i) put_finished_bytes(writer, block.data(), block.size());
      if (!flush_text(writer)) ::_exit(3);
      if (c.to_the_process) {
        ::kill(::getpid(), c.signal_number);
      } else {
        ::raise(c.signal_number);
      }
      ::pause();  // a signal sent to the process may take a moment to arrive
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), c.signal_number);
    EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
    EXPECT_EQ(read_file(dir.file("R.XRJ")), "earlier\r\n");
  }
}

TEST(ReportFile, AnIgnoredSignalStaysIgnored) {
  TempDir dir;
  int status = in_child([&] {
    ::signal(SIGUSR1, SIG_IGN);
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    if (!report) ::_exit(2);
    ::raise(SIGUSR1);
    if (!commit_report_file(*report)) ::_exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
}

// A temporary file that a SIGKILL leaves behind names the report it was to become.
TEST(ReportFile, TemporaryFileIsNamedAfterTheReport) {
  struct Case {
    const char* what;
    std::string report;
    std::string temporary_start;
  } cases[] = {
      {"usual name", "DEMO.XRJ", ".DEMO.XRJ.tessavor-"},
      {"name too long to carry the mark", std::string(250, 'N') + ".XRJ", ".tessavor-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::optional<ReportFile> report = create_report_file(dir.file(c.report));
    ASSERT_TRUE(report);
    std::string listing = list_directory(dir.path());
    ASSERT_EQ(listing.size(), c.temporary_start.size() + 7) << listing;
    EXPECT_EQ(listing.rfind(c.temporary_start, 0), 0u) << listing;
    for (char letter : listing.substr(c.temporary_start.size(), 6)) {
      EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(letter))) << listing;
    }
    EXPECT_EQ(report->temp_path, dir.file(listing.substr(0, listing.size() - 1)));
    ASSERT_TRUE(commit_report_file(*report));
    EXPECT_EQ(list_directory(dir.path()), c.report + "\n");
  }
}

mode_t mode_of(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Set-user-ID, set-group-ID and sticky bits would make the new report a program that runs with
// another's rights, or change what it is.
TEST(ReportFile, ReplacedReportKeepsOnlyItsReadWriteAndExecuteBits) {
  struct Case {
    mode_t earlier;
    mode_t replaced;
  } cases[] = {
      {0640, 0640}, {04755, 0755}, {02750, 0750}, {01777, 0777}, {06711, 0711}, {07000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.earlier);
    TempDir dir;
    write_file(dir.file("R.XRJ"), "earlier\r\n");
    ASSERT_EQ(::chmod(dir.file("R.XRJ").c_str(), c.earlier), 0);
    ASSERT_EQ(mode_of(dir.file("R.XRJ")), c.earlier);
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    ASSERT_TRUE(report);
    ASSERT_TRUE(commit_report_file(*report));
    EXPECT_EQ(mode_of(dir.file("R.XRJ")), c.replaced);
  }
}

struct Owner {
  uid_t user;
  gid_t group;
};

Owner owner_of(const std::string& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return {~0u, ~0u};
  return {status.st_uid, status.st_gid};
}

// The permissions a new file gets from the umask.
mode_t umask_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// An earlier report owned by someone else stays theirs when root replaces it: its owner could
// otherwise no longer read a 0600 report. A link's target lends the new report nothing.
TEST(ReportFile, ReplacedReportKeepsItsOwnerWhereThatIsAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  struct Case {
    const char* what;
    bool earlier_is_link;  // the report's name is a symbolic link to the earlier report
    Owner earlier;
    Owner replaced;
    mode_t replaced_mode;
  } cases[] = {
      {"another user's report", false, {1234, 2345}, {1234, 2345}, 0600},
      {"root's own report", false, {0, 0}, {0, 0}, 0600},
      {"a link to another user's file: the link is replaced",
       true,
       {1234, 2345},
       {0, 0},
       umask_mode()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::string earlier = dir.file(c.earlier_is_link ? "TARGET" : "R.XRJ");
    write_file(earlier, "earlier\r\n");
    ASSERT_EQ(::chown(earlier.c_str(), c.earlier.user, c.earlier.group), 0);
    ASSERT_EQ(::chmod(earlier.c_str(), 0600), 0);
    if (c.earlier_is_link) {
      ASSERT_EQ(::symlink("TARGET", dir.file("R.XRJ").c_str()), 0);
    }
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    ASSERT_TRUE(report);
    ASSERT_TRUE(commit_report_file(*report));
    Owner replaced = owner_of(dir.file("R.XRJ"));
    EXPECT_EQ(replaced.user, c.replaced.user);
    EXPECT_EQ(replaced.group, c.replaced.group);
    EXPECT_EQ(mode_of(dir.file("R.XRJ")), c.replaced_mode);
    if (c.earlier_is_link) {
      EXPECT_EQ(read_file(dir.file("TARGET")), "earlier\r\n");
    }
  }
}

// A report or tags file whose name is a symbolic link to a file open to all (in a shared
// folder, another user's link to a 0777 file of his): the run replaces the link with a regular
// file of the umask's permissions, and the link's target stays as it was.
TEST(ReportFile, ALinkInTheReportsPlaceLendsItNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* written;
    const char* listing;  // the folder afterwards
  } cases[] = {
      {"the report", {"A.PRJ"}, "A.XRJ", "A.PRJ\nA.XRJ\nTARGET\n"},
      {"the tags file", {"--tags", "A.PRJ"}, "tags", "A.PRJ\nTARGET\ntags\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), "LABEL TOP\n$A = $A + %1\nJUMP TOP\n");
    write_file(dir.file("TARGET"), "earlier\r\n");
    ASSERT_EQ(::chmod(dir.file("TARGET").c_str(), 0777), 0);
    // Root, the one who could give the file away, must not give it to the target's owner.
    bool as_root = ::geteuid() == 0;
    if (as_root) {
      ASSERT_EQ(::chown(dir.file("TARGET").c_str(), 1234, 2345), 0);
    }
    ASSERT_EQ(::symlink("TARGET", dir.file(c.written).c_str()), 0);
    ChildOptions options = in_directory(dir.path());
    options.before_exec = [] { ::umask(022); };
    ChildResult result = run_child(c.arguments, options);
    ASSERT_EQ(result.status, 0) << result.output << result.errors;
    struct stat written {};
    ASSERT_EQ(::lstat(dir.file(c.written).c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(written.st_mode & 07777, 0644u);
    if (as_root) {
      EXPECT_EQ(written.st_uid, 0u);
      EXPECT_EQ(written.st_gid, 0u);
    }
    EXPECT_NE(read_file(dir.file(c.written)), "earlier\r\n");
    EXPECT_EQ(read_file(dir.file("TARGET")), "earlier\r\n");
    EXPECT_EQ(mode_of(dir.file("TARGET")), 0777u);
    EXPECT_EQ(list_directory(dir.path()), c.listing);
  }
}

// A user who may not give the file away still gets the report, as the user's own.
TEST(ReportFile, ReplacedReportOfAnotherUserWithoutTheRightToGiveItAway) {
  if (::geteuid() != 0) GTEST_SKIP() << "the test needs root to play two other users";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  write_file(dir.file("R.XRJ"), "earlier\r\n");
  ASSERT_EQ(::chown(dir.file("R.XRJ").c_str(), 1234, 2345), 0);
  ASSERT_EQ(::chmod(dir.file("R.XRJ").c_str(), 0644), 0);
  constexpr uid_t kNobody = 65534;
  int status = in_child([&] {
    if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(125);
    std::optional<ReportFile> report = create_report_file(dir.file("R.XRJ"));
    if (!report || ::write(report->fd, "new\r\n", 5) != 5) ::_exit(2);
    if (!commit_report_file(*report)) ::_exit(3);
  });
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 125) GTEST_SKIP() << "cannot change to another user here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Owner replaced = owner_of(dir.file("R.XRJ"));
  EXPECT_EQ(replaced.user, kNobody);
  EXPECT_EQ(mode_of(dir.file("R.XRJ")), 0644u);
  EXPECT_EQ(read_file(dir.file("R.XRJ")), "new\r\n");
  EXPECT_EQ(list_directory(dir.path()), "R.XRJ\n");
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
