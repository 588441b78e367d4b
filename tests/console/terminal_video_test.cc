// Tests of the terminal video services: the escape sequences they print and the cursor report
// exchange, on a pseudo-terminal that plays the terminal.
#include "console/terminal_video.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "console/cursor_service.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

TEST(TerminalVideo, ParsesTheCursorPositionReport) {
  struct Case {
    const char* what;
    std::string text;
    bool found;
    int row;
    int column;
  } cases[] = {
      {"plain report", "\x1b[5;12R", true, 4, 11},
      {"top left", "\x1b[1;1R", true, 0, 0},
      {"typed ahead", "ls\x1b[A\x1b[24;80R", true, 23, 79},
      {"large", "\x1b[300;1000R", true, 299, 999},
      {"incomplete", "\x1b[5;1", false, 0, 0},
      {"no row", "\x1b[;5R", false, 0, 0},
      {"no column", "\x1b[5;R", false, 0, 0},
      {"row 0 does not exist", "\x1b[0;5R", false, 0, 0},
      {"other sequence", "\x1b[5;12H", false, 0, 0},
      {"nothing", "", false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int row = -1;
    int column = -1;
    ASSERT_EQ(parse_cursor_report(c.text.data(), c.text.size(), row, column), c.found);
    if (!c.found) continue;
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(column, c.column);
  }
}

TEST(TerminalVideo, PrintsEscapeSequencesOnTheOutputStream) {
  struct Case {
    const char* what;
    void (*call)(VideoService&);
    std::string printed;
  } cases[] = {
      {"set cursor", [](VideoService& v) { set_cursor(v, 4, 10); }, "\x1b[5;11H"},
      {"set cursor at the byte's end", [](VideoService& v) { set_cursor(v, 255, 255); },
       "\x1b[256;256H"},
      {"cell keeps the cursor and the colours",
       [](VideoService& v) { write_cells(v, 3, 'x', 14, 1); },
       "\x1b"
       "7\x1b[0;93;44mxxx\x1b"
       "8"},
      {"blinking", [](VideoService& v) { write_cell(v, 'b', 16 + 4, 0); },
       "\x1b"
       "7\x1b[0;31;40;5mb\x1b"
       "8"},
      {"control byte as a character", [](VideoService& v) { write_cell(v, 7, 7, 0); },
       "\x1b"
       "7\x1b[0;37;40m?\x1b"
       "8"},
      {"characters only", [](VideoService& v) { write_chars(v, 2, 'c'); },
       "\x1b"
       "7cc\x1b"
       "8"},
      {"count 0", [](VideoService& v) { write_cells(v, 0, 'x', 7, 0); }, ""},
      {"teletype text", [](VideoService& v) { write_teletype(v, 'T', 0); }, "T"},
      {"teletype line feed keeps the column", [](VideoService& v) { write_teletype(v, 10, 0); },
       "\x1b"
       "D"},
      {"teletype carriage return", [](VideoService& v) { write_teletype(v, 13, 0); }, "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File out(scratch_stream());
    ASSERT_NE(out, nullptr);
    TerminalVideo video(out.get(), -1);
    c.call(video);
    EXPECT_EQ(stream_contents(out.get()), c.printed);
  }
}

// A pseudo-terminal whose master side plays the terminal: it answers each cursor position
// query with `answer`, or stays silent when `answer` is empty.
struct FakeTerminal {
  explicit FakeTerminal(std::string answer) : out(scratch_stream()) {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0 || ::tcgetattr(slave, &before) != 0) return;
    if (!answer.empty()) responder = std::thread([this, answer] { respond(answer); });
  }
  ~FakeTerminal() {
    stop = true;
    if (responder.joinable()) responder.join();
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }

  bool ready() const { return slave >= 0 && out != nullptr; }

  void respond(const std::string& answer) {
    std::string seen;
    char buffer[64];
    while (!stop) {
      pollfd readable{master, POLLIN, 0};
      if (::poll(&readable, 1, 20) <= 0) continue;
      ssize_t got = ::read(master, buffer, sizeof buffer);
      if (got <= 0) return;
      seen.append(buffer, static_cast<std::size_t>(got));
      if (seen.find("\x1b[6n") == std::string::npos) continue;
      ++queries;
      seen.clear();
      if (::write(master, answer.data(), answer.size()) < 0) return;
    }
  }

  // The video services on the slave side, on a descriptor of their own.
  std::unique_ptr<TerminalVideo> video() {
    auto terminal = std::make_unique<TerminalVideo>(out.get(), ::dup(slave));
    terminal->answer_timeout_ms = 200;
    return terminal;
  }

  bool modes_restored() const {
    termios after{};
    return ::tcgetattr(slave, &after) == 0 && after.c_lflag == before.c_lflag &&
           after.c_cc[VMIN] == before.c_cc[VMIN] && after.c_cc[VTIME] == before.c_cc[VTIME];
  }

  File out;
  int master = -1;
  int slave = -1;
  termios before{};
  std::thread responder;
  std::atomic<bool> stop = false;
  std::atomic<int> queries = 0;
};

TEST(TerminalVideo, ReadsTheCursorFromTheTerminalsReport) {
  FakeTerminal fake("\x1b[7;33R");
  ASSERT_TRUE(fake.ready());
  std::fputs("text not yet on the screen", fake.out.get());
  auto terminal = fake.video();
  std::int16_t row = -1, column = -1;
  get_cursor(*terminal, row, column);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(column, 32);
  EXPECT_EQ(fake.queries, 1);
  EXPECT_FALSE(terminal->cursor_unknown);
  EXPECT_TRUE(fake.modes_restored());
  // Printed text went out before the question.
  EXPECT_EQ(stream_contents(fake.out.get()), "text not yet on the screen");
}

TEST(TerminalVideo, WithoutAUsableAnswerMovesStayOnTheCurrentRow) {
  struct Case {
    const char* what;
    std::string answer;
  } cases[] = {
      {"silent terminal", ""},
      {"row beyond one byte", "\x1b[300;5R"},
      {"column beyond one byte", "\x1b[3;257R"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeTerminal fake(c.answer);
    ASSERT_TRUE(fake.ready());
    auto terminal = fake.video();
    std::int16_t row = -1, column = -1;
    get_cursor(*terminal, row, column);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_TRUE(terminal->cursor_unknown);
    EXPECT_TRUE(fake.modes_restored());

    set_cursor(*terminal, 3, 18);
    set_cursor(*terminal, 3, 0);
    EXPECT_EQ(stream_contents(fake.out.get()), "\r\x1b[18C\r");
    // The terminal is not asked again.
    int asked = fake.queries;
    get_cursor(*terminal, row, column);
    EXPECT_EQ(fake.queries, asked);
  }
}

// Reads the master side of `fake` until the cursor query shows there: the terminal's modes are
// changed by then. False when it does not come.
bool query_arrives(FakeTerminal& fake) {
  std::string seen;
  char buffer[64];
  while (seen.find("\x1b[6n") == std::string::npos) {
    pollfd readable{fake.master, POLLIN, 0};
    if (::poll(&readable, 1, 10000) <= 0) return false;
    ssize_t got = ::read(fake.master, buffer, sizeof buffer);
    if (got <= 0) return false;
    seen.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

// A child that waits for the cursor answer, in a process group of its own so that a stop
// signal stops it. Exits with 0 when it got an answer.
pid_t child_asking_the_cursor(FakeTerminal& fake) {
  pid_t pid = ::fork();
  if (pid != 0) return pid;
  ::setpgid(0, 0);
  rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  auto terminal = fake.video();
  terminal->answer_timeout_ms = 10000;
  std::int16_t row = -1, column = -1;
  get_cursor(*terminal, row, column);
  ::_exit(terminal->cursor_unknown ? 3 : 0);
}

// Echo and line editing are off while the answer is awaited; a signal that ends the process
// then must not leave the user's shell without them.
TEST(TerminalVideo, EndingSignalDuringTheWaitRestoresTheModes) {
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU}) {
    SCOPED_TRACE(signal_number);
    FakeTerminal fake("");
    ASSERT_TRUE(fake.ready());
    pid_t pid = child_asking_the_cursor(fake);
    ASSERT_TRUE(query_arrives(fake));
    ::kill(pid, signal_number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_TRUE(fake.modes_restored());
  }
}

// Ctrl-Z: the stopped process leaves the terminal as it found it, and takes its quiet modes
// back when it is continued and still waits.
TEST(TerminalVideo, StopDuringTheWaitRestoresTheModesUntilContinued) {
  FakeTerminal fake("");
  ASSERT_TRUE(fake.ready());
  pid_t pid = child_asking_the_cursor(fake);
  ASSERT_TRUE(query_arrives(fake));
  ::kill(pid, SIGTSTP);
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  EXPECT_TRUE(fake.modes_restored());

  ::kill(pid, SIGCONT);
  bool quiet_again = false;
  for (int attempt = 0; attempt < 1000 && !quiet_again; ++attempt) {
    termios now{};
    quiet_again = ::tcgetattr(fake.slave, &now) == 0 && (now.c_lflag & ECHO) == 0;
    if (!quiet_again) ::usleep(10 * 1000);
  }
  EXPECT_TRUE(quiet_again);
  const char answer[] = "\x1b[7;33R";
  ASSERT_EQ(::write(fake.master, answer, sizeof answer - 1),
            static_cast<ssize_t>(sizeof answer - 1));
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);  // the answer came in after all
  EXPECT_TRUE(fake.modes_restored());
}

}  // namespace
