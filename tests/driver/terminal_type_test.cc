// Tests of the terminal type: a terminal whose TERM says it takes no escape sequences gets the
// console text that redirected output gets.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Runs the program on PROGRESS.PRJ in `dir` with a pseudo-terminal as its controlling terminal
// and its standard streams, TERM set to `term` (unset when null), and returns every byte it
// wrote there. The terminal passes line feeds unchanged and never answers a cursor query.
std::string run_on_terminal(const TempDir& dir, const char* term) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return "no terminal";
  std::string slave_name = ::ptsname(master);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    int slave = ::open(slave_name.c_str(), O_RDWR);  // becomes the controlling terminal
    termios modes{};
    ::tcgetattr(slave, &modes);
    modes.c_oflag &= static_cast<tcflag_t>(~OPOST);
    ::tcsetattr(slave, TCSANOW, &modes);
    for (int fd : {0, 1, 2}) ::dup2(slave, fd);
    if (::chdir(dir.path().c_str()) != 0) ::_exit(126);
    if (term == nullptr) {
      ::unsetenv("TERM");
    } else {
      ::setenv("TERM", term, 1);
    }
    ::execl(TESSAVOR_BINARY, TESSAVOR_BINARY, "PROGRESS.PRJ", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::string output;
  char buffer[4096];
  for (;;) {
    pollfd readable{master, POLLIN, 0};
    if (::poll(&readable, 1, 20000) <= 0) break;
    ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the terminal's last user has gone
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return output;
}

// No escape sequence at all and no wait for a cursor answer: the progress line's numbers follow
// one another as in redirected output.
TEST(TerminalType, DumbTerminalGetsTheTextOfRedirectedOutput) {
  struct Case {
    const char* what;
    const char* term;
    bool plain;
  } cases[] = {
      {"TERM=dumb", "dumb", true},
      {"no TERM", nullptr, true},
      {"empty TERM", "", true},
      {"TERM=vt100: the cursor is asked for", "vt100", false},
  };
  TempDir dir;
  std::string project;
  for (int line = 1; line <= 100; ++line) {
    project += "LABEL L" + std::to_string(line) + "\n$V" + std::to_string(line % 7) + " = %1\n";
  }
  write_file(dir.file("PROGRESS.PRJ"), project);
  ChildResult redirected = run_child({"PROGRESS.PRJ"}, in_directory(dir.path()));
  ASSERT_EQ(redirected.status, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output = run_on_terminal(dir, c.term);
    if (c.plain) {
      EXPECT_EQ(output, redirected.output);
    } else {
      EXPECT_NE(output.find("\x1b[6n"), std::string::npos) << output;
    }
  }
}

}  // namespace
