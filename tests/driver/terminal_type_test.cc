// Tests of the terminal type: a terminal whose TERM says it takes no escape sequences gets the
// console text that redirected output gets, but for one progress line written at the end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <regex>
#include <string>

#include "support/child_process.h"
#include "support/streams.h"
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

// The progress section of a run's console text: from the labels' line feed up to the writing
// message.
std::string progress_part(const std::string& output) {
  std::size_t begin = output.find("\nWorking:");
  std::size_t end = output.find("\n\nWriting Cross Reference Output Data...");
  if (begin == std::string::npos || end == std::string::npos || end < begin) return "";
  return output.substr(begin, end - begin);
}

std::string without_progress(const std::string& output) {
  std::string part = progress_part(output);
  std::string rest = output;
  if (!part.empty()) rest.erase(rest.find(part), part.size());
  return rest;
}

// No escape sequence at all and no wait for a cursor answer; the text is that of redirected
// output but for the progress line, which is written once, with the figures that redirected
// output ends its numbers with standing behind their labels.
TEST(TerminalType, DumbTerminalGetsOneProgressLineAndNoEscapeSequence) {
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
  const std::regex one_line(
      "\nWorking: Line #\\.\\.\\.200 +Symbols Found\\.\\.\\.([0-9]+) +"
      "Symbol Space Used\\.\\.\\.([0-9]+)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string output = run_on_terminal(dir, c.term);
    if (!c.plain) {
      EXPECT_NE(output.find("\x1b[6n"), std::string::npos) << output;
      continue;
    }
    EXPECT_EQ(output.find('\x1b'), std::string::npos) << output;
    EXPECT_EQ(without_progress(output), without_progress(redirected.output));
    std::smatch figures;
    std::string shown = progress_part(output);
    ASSERT_TRUE(std::regex_match(shown, figures, one_line)) << shown;
    EXPECT_TRUE(
        ends_with(progress_part(redirected.output), "200" + figures[1].str() + figures[2].str()))
        << progress_part(redirected.output);
  }
}

// Through util-linux script(1), as a person on a dumb terminal runs it: a real pseudo-terminal
// with its own line discipline. A large file's refreshes would run together into one line of
// tens of kilobytes.
TEST(TerminalType, DumbTerminalThroughScriptKeepsEveryLineShort) {
  if (std::system("script --version >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "script (util-linux) is not installed; this test runs the program in it";
  }
  TempDir dir;
  std::string project;
  for (int line = 1; line <= 100000; ++line) {
    project += line % 2 == 0 ? "LABEL L" + std::to_string(line) + "\n"
                             : "$V" + std::to_string(line % 97) + " = %1\n";
  }
  write_file(dir.file("BIG.PRJ"), project);
  std::string command = "cd '" + dir.path() + "' && TERM=dumb script -qec '" +
                        std::string(TESSAVOR_BINARY) + " BIG.PRJ' /dev/null </dev/null";
  std::FILE* session = ::popen(command.c_str(), "r");
  ASSERT_NE(session, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, session)) > 0;) {
    output.append(buffer, got);
  }
  int status = ::pclose(session);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0) << output;
  EXPECT_NE(output.find("Working: Line #...100000"), std::string::npos) << output;
  EXPECT_NE(output.find("Output Filename is:  BIG.XRJ"), std::string::npos) << output;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    EXPECT_LE(end - start, 200u) << output.substr(start, 300);
    start = end + 1;
  }
}

}  // namespace
