// Tests of the progress line in runs of the program: on the in-memory screen, on several
// threads, after a failure, and on a real terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/messages.h"
#include "driver/progress.h"
#include "driver/progress_support.h"
#include "driver/run.h"
#include "report/banner.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

TEST(ProgressDisplay, RunRefreshesAfterLines32And64AndAtTheEnd) {
  TempDir dir;
  std::vector<std::string> lines = project_lines(64);
  std::string project = dir.file("progress.prj");
  write_file(project, joined(lines));
  ScreenWithConsole shown(50, 80);
  ASSERT_NE(shown.console, nullptr);
  RefreshRecorder recorder(shown.screen);
  RunEnvironment environment;
  environment.out = shown.console.get();
  environment.video = &recorder;
  environment.keyboard_fd = -1;
  environment.progress_clock = read_slow_clock;

  ASSERT_EQ(run_tessavor({project}, environment), 0);

  // Each refresh shows the symbols of the lines before the one just counted.
  Figures at_32 = figures_after(lines, 31);
  Figures at_64 = figures_after(lines, 63);
  Figures at_end = figures_after(lines, 64);
  ASSERT_EQ(recorder.rows_before_refresh.size(), 3u);
  EXPECT_EQ(recorder.rows_before_refresh[0], kLabels.substr(1));
  EXPECT_EQ(recorder.rows_before_refresh[1],
            progress_row(32, at_32.symbol_count, at_32.symbol_space));
  EXPECT_EQ(recorder.rows_before_refresh[2],
            progress_row(64, at_64.symbol_count, at_64.symbol_space));
  int row = 0;
  while (row < 50 && shown.row(row).rfind("Working:", 0) != 0) ++row;
  EXPECT_EQ(shown.row(row), progress_row(64, at_end.symbol_count, at_end.symbol_space));
  EXPECT_EQ(shown.row(row + 1), "");
  EXPECT_EQ(shown.row(row + 2), "Writing Cross Reference Output Data...");
  EXPECT_EQ(shown.row(row + 3), "Done");
}

// What a run on a terminal showed: the numbers' row before each refresh, and the screen at the
// end.
struct TerminalRun {
  std::vector<std::string> rows_before_refresh;
  std::vector<std::string> screen;
};

TerminalRun run_on_terminal(const std::string& project, ProgressClock clock, int threads) {
  ScreenWithConsole shown(50, 80);
  RefreshRecorder recorder(shown.screen);
  RunEnvironment environment;
  environment.out = shown.console.get();
  environment.video = &recorder;
  environment.keyboard_fd = -1;
  environment.progress_clock = clock;
  environment.worker_threads = threads;
  environment.test_seams.parallel_chunk_bytes =
      37;  // a window of a few lines: many bursts of refreshes
  environment.test_seams.smallest_parallel_file = 0;
  test_now = std::chrono::steady_clock::time_point{std::chrono::hours(1)};
  TerminalRun run;
  EXPECT_EQ(run_tessavor({project}, environment), 0);
  run.rows_before_refresh = recorder.rows_before_refresh;
  for (int row = 0; row < 50; ++row) run.screen.push_back(shown.row(row));
  return run;
}

TEST(ProgressDisplay, ARunOnSeveralThreadsDrawsWhatARunOnOneThreadDraws) {
  struct Case {
    const char* what;
    ProgressClock clock;
  } cases[] = {
      {"every refresh drawn", read_slow_clock},
      {"the clock standing still: only the first and the last drawn", read_test_clock},
  };
  TempDir dir;
  std::string project = dir.file("progress.prj");
  write_file(project, joined(project_lines(300)));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TerminalRun one = run_on_terminal(project, c.clock, 1);
    ASSERT_GT(one.rows_before_refresh.size(), 1u);
    for (int threads : {2, 3}) {
      SCOPED_TRACE(threads);
      TerminalRun several = run_on_terminal(project, c.clock, threads);
      EXPECT_EQ(several.rows_before_refresh, one.rows_before_refresh);
      EXPECT_EQ(several.screen, one.screen);
    }
  }
}

// Hands out the file's first `bytes_before_failure` bytes, then fails as a broken disk does.
std::size_t bytes_before_failure = 0;
ssize_t read_then_fail(int fd, void* data, std::size_t size) {
  if (bytes_before_failure == 0) {
    errno = EIO;
    return -1;
  }
  ssize_t got = ::read(fd, data, std::min(size, bytes_before_failure));
  if (got > 0) bytes_before_failure -= static_cast<std::size_t>(got);
  return got;
}

TEST(ProgressDisplay, ARunThatFailsOnATerminalLeavesTheFiguresOfItsLastRefresh) {
  // The clock stands still, so after the first refresh every one is left out until the end.
  struct Case {
    int lines_before_failure;
    int last_refresh;  // 0: none came, the labels stand alone
  } cases[] = {
      {20, 0},
      {40, 32},
      {100, 96},
  };
  TempDir dir;
  std::vector<std::string> lines = project_lines(128);
  std::string project = dir.file("progress.prj");
  write_file(project, joined(lines));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines_before_failure);
    ScreenWithConsole shown(50, 80);
    ASSERT_NE(shown.console, nullptr);
    RunEnvironment environment;
    environment.out = shown.console.get();
    environment.video = &shown.screen;
    environment.keyboard_fd = -1;
    environment.progress_clock = read_test_clock;
    environment.test_seams.read_bytes = read_then_fail;
    test_now = std::chrono::steady_clock::time_point{std::chrono::hours(1)};
    bytes_before_failure = joined({lines.begin(), lines.begin() + c.lines_before_failure}).size();

    ASSERT_EQ(run_tessavor({project}, environment), 1);

    // The message follows behind the last number drawn, as it always has.
    std::string expected = kLabels.substr(1);
    if (c.last_refresh != 0) {
      Figures figures = figures_after(lines, static_cast<std::size_t>(c.last_refresh - 1));
      expected = progress_row(c.last_refresh, figures.symbol_count, figures.symbol_space);
    }
    int row = 0;
    while (row < 50 && shown.row(row).rfind("Working:", 0) != 0) ++row;
    EXPECT_EQ(shown.row(row).substr(0, expected.size()), expected);
    EXPECT_NE(shown.row(row).find("Error"), std::string::npos) << shown.row(row);
  }
}

// The whole console text of a run on such a terminal, on one thread and on several: the labels
// and the final figures stand between the prompt's answer and the writing message; a run that
// fails to read has the figures of its last refresh before the error.
TEST(ProgressDisplay, ARunOnATerminalWithoutCursorWritesTheProgressLineOnce) {
  TempDir dir;
  std::vector<std::string> lines = project_lines(300);
  std::string project = dir.file("progress.prj");
  write_file(project, joined(lines));
  Figures at_end = figures_after(lines, lines.size());
  Figures at_96 = figures_after(lines, 95);
  std::string before = std::string(kBannerLead) + std::string(kTitleLine) +
                       std::string(kNoticeLine) + std::string(kContactLine) +
                       std::string(kVersionLine) + kPrompt + project + "\n";
  auto line_of = [](std::int64_t read, Figures figures) {
    std::string lines_read = number(read);
    std::string symbols = number(figures.symbol_count);
    return "\nWorking: Line #..." + lines_read + std::string(8 - lines_read.size(), ' ') +
           "Symbols Found..." + symbols + std::string(9 - symbols.size(), ' ') +
           "Symbol Space Used..." + number(figures.symbol_space);
  };
  // A complete run ends with the report's name, which Windows upper-cases whole.
  const std::string complete = before + line_of(300, at_end) + kWriting + kDone + kOutputIs;
  struct Case {
    const char* what;
    int threads;
    int lines_before_failure;  // 0: the file reads whole
    std::string expected;      // the whole text, or all before the report's name
  } cases[] = {
      {"one thread", 1, 0, complete},
      {"two threads", 2, 0, complete},
      {"three threads", 3, 0, complete},
      {"a read error after line 100", 1, 100, before + line_of(96, at_96) + kReadError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File console(scratch_stream());
    ASSERT_NE(console, nullptr);
    RunEnvironment environment;
    environment.out = console.get();
    environment.terminal_without_cursor = true;
    environment.keyboard_fd = -1;
    environment.worker_threads = c.threads;
    environment.test_seams.parallel_chunk_bytes = 37;
    environment.test_seams.smallest_parallel_file = 0;
    if (c.lines_before_failure != 0) {
      environment.test_seams.read_bytes = read_then_fail;
      bytes_before_failure = joined({lines.begin(), lines.begin() + c.lines_before_failure}).size();
    }
    int status = run_tessavor({project}, environment);
    std::string output = stream_contents(console.get());
    if (c.lines_before_failure != 0) {
      EXPECT_EQ(status, 1);
      EXPECT_EQ(output, c.expected);
      continue;
    }
    EXPECT_EQ(status, 0);
    EXPECT_EQ(output.substr(0, c.expected.size()), c.expected);
    EXPECT_TRUE(ends_with(output, "/PROGRESS.XRJ\n")) << output;
  }
}

// A tmux server of the test's own, with one session whose pane runs `script` under /bin/sh;
// the server goes with the object.
struct TmuxSession {
  TmuxSession(const TempDir& dir, int columns, int rows, const std::string& script)
      // A socket of each session's own: a server that is still going away after kill-server
      // must not take the next session with it.
      : socket(
            dir.file("tmux-" + std::to_string(columns) + "x" + std::to_string(rows) + ".socket")) {
    std::string command = tmux() + " new-session -d -s progress -x " + std::to_string(columns) +
                          " -y " + std::to_string(rows) + " /bin/sh -c " + quoted(script);
    started = std::system(command.c_str()) == 0;
  }
  ~TmuxSession() { std::system((tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  static std::string quoted(const std::string& text) {
    std::string result = "'";
    for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return result + "'";
  }
  // Pins what would leak from the test's own terminal: its nesting and its type.
  std::string tmux() const {
    return "env -u TMUX TERM=xterm tmux -f /dev/null -S " + quoted(socket);
  }
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    std::FILE* pane = ::popen((tmux() + " capture-pane -p -t progress 2>/dev/null").c_str(), "r");
    if (pane == nullptr) return rows;
    char row[512];
    while (std::fgets(row, sizeof row, pane) != nullptr) {
      std::string text = row;
      text.erase(text.find_last_not_of(" \n") + 1);
      rows.push_back(text);
    }
    ::pclose(pane);
    return rows;
  }
  // The screen once `mark` shows on it; gives up after about half a minute.
  std::vector<std::string> screen_when(const std::string& mark) const {
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 300; ++attempt) {
      rows = screen();
      for (const std::string& row : rows) {
        if (row.find(mark) != std::string::npos) return rows;
      }
      ::usleep(100 * 1000);
    }
    return rows;
  }

  std::string socket;
  bool started = false;
};

std::string screen_text(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& row : rows) text += row + "\n";
  return text;
}

TEST(ProgressDisplay, OnARealTerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "tmux is not installed; the terminal test needs it";
  }
  TempDir dir;
  std::vector<std::string> lines = project_lines(300);
  write_file(dir.file("PROGRESS.PRJ"), joined(lines));
  Figures at_end = figures_after(lines, lines.size());
  std::string numbers = "300  " + number(at_end.symbol_count) + "  " + number(at_end.symbol_space);
  struct Case {
    const char* what;
    int columns;
    int rows;
    std::vector<std::string> progress;  // the rows of the labels and numbers
  } cases[] = {
      {"80 columns", 80, 24, {progress_row(300, at_end.symbol_count, at_end.symbol_space)}},
      {"71 columns: the labels fill the row", 71, 24, {kLabels.substr(1), numbers}},
      {"75 columns: too narrow for the numbers behind the labels",
       75,
       24,
       {kLabels.substr(1), numbers}},
      {"40 columns",
       40,
       30,
       {"Working: Line #...        Symbols Found.", "..         Symbol Space Used...", numbers}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession tmux(dir, c.columns, c.rows,
                     "cd " + TmuxSession::quoted(dir.path()) + " && TERM=vt100 LC_ALL=C " +
                         TmuxSession::quoted(TESSAVOR_BINARY) +
                         " progress.prj; echo \"[exit $?]\"; exec sleep 600");
    ASSERT_TRUE(tmux.started);
    std::vector<std::string> screen = tmux.screen_when("[exit ");
    SCOPED_TRACE(screen_text(screen));
    std::size_t first = 0;
    while (first < screen.size() && screen[first].rfind("Working:", 0) != 0) ++first;
    ASSERT_LT(first, screen.size());
    std::vector<std::string> expected = c.progress;
    for (const char* after : {"", "Writing Cross Reference Output Data...", "Done", "",
                              "Output Filename is:  PROGRESS.XRJ", "[exit 0]"}) {
      expected.push_back(after);
    }
    ASSERT_GE(screen.size(), first + expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(screen[first + i], expected[i]) << "row " << first + i;
    }
    if (c.columns == 80) {
      const std::string& row = screen[first];
      EXPECT_EQ(row.substr(18, 3), "300");
      EXPECT_EQ(row.substr(42, number(at_end.symbol_count).size()), number(at_end.symbol_count));
      EXPECT_EQ(row.substr(71), number(at_end.symbol_space));
    }
  }
}

}  // namespace
