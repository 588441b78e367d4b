// Tests of the progress line: on the in-memory screen, redirected, and on a real terminal.
#include "driver/progress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"
#include "console/memory_screen.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "report/banner.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kLabels =
    "\nWorking: Line #...        Symbols Found...         Symbol Space Used...";

std::string number(std::int64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return text;
}

// What the progress row shows on a wide screen: each number written over the blanks behind
// its label, from columns 18, 42 and 71.
std::string progress_row(std::int64_t lines, std::int64_t symbols, std::int64_t space) {
  std::string row = kLabels.substr(1) + std::string(9, ' ');
  for (auto [column, value] : {std::pair{18, lines}, {42, symbols}, {71, space}}) {
    std::string digits = number(value);
    row.replace(static_cast<std::size_t>(column), digits.size(), digits);
  }
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The symbol table's figures after the first `count` lines, as the run's own analysis finds
// them.
struct Figures {
  std::int64_t symbol_count;
  std::int64_t symbol_space;
};

Figures figures_after(const std::vector<std::string>& lines, std::size_t count) {
  RunCounters counters;
  SymbolTable symbols;
  Analysis analysis{&symbols, counters};
  char line[kLineBufferSize];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(line, sizeof line, "%s", lines[i].c_str());
    classify_line(analysis, line, static_cast<std::int64_t>(i + 1));
  }
  return {symbols.symbol_count, symbols.symbol_space};
}

// A project file of `count` lines with names of every kind, new ones on lines 32 and 64.
std::vector<std::string> project_lines(int count) {
  std::vector<std::string> lines;
  for (int number = 1; number <= count; ++number) {
    char line[64];
    switch (number % 5) {
      case 0:
        std::snprintf(line, sizeof line, "LABEL L%d\n", number);
        break;
      case 1:
        std::snprintf(line, sizeof line, "JUMP L%d\n", number - 1);
        break;
      case 2:
        std::snprintf(line, sizeof line, "$V%d = $V%d + %%%d\n", number, number / 2, number % 10);
        break;
      case 3:
        std::snprintf(line, sizeof line, "CALL P%d\n", number / 3);
        break;
      default:
        std::snprintf(line, sizeof line, "MESSAGE \"step %d\"\n", number);
    }
    lines.push_back(number == 32 || number == 64 ? "PROCEDURE NEW" + std::to_string(number) + "\n"
                                                 : line);
  }
  return lines;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// A screen whose printed text comes from a file of its own, as the console would show it.
struct ScreenWithConsole {
  ScreenWithConsole(int rows, int columns) : console(scratch_stream()), screen(rows, columns) {
    screen.console = console.get();
  }
  std::string row(int row) {
    show_printed_text(screen);
    return screen_row(screen, 0, row);
  }
  File console;
  MemoryScreen screen;
};

// A clock that stands still until a test moves it.
std::chrono::steady_clock::time_point test_now;
std::chrono::steady_clock::time_point read_test_clock() { return test_now; }

// A clock that moves on by more than the redraw interval at every reading, so that every
// refresh is drawn.
std::chrono::steady_clock::time_point read_slow_clock() {
  test_now += kRedrawInterval + std::chrono::milliseconds(10);
  return test_now;
}

TEST(ProgressDisplay, NumbersStandBehindTheirLabels) {
  ScreenWithConsole shown(25, 80);
  ASSERT_NE(shown.console, nullptr);
  std::fputs("Enter Project File name to Cross Reference: A.PRJ\n", shown.console.get());
  ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
  start_progress(progress);
  EXPECT_EQ(progress.line.row, 2);
  EXPECT_EQ(progress.line.column, 71);
  EXPECT_EQ(shown.row(2), kLabels.substr(1));

  struct Refresh {
    std::int64_t lines, symbols, space;
  } refreshes[] = {{32, 5, 150}, {64, 12, 400}, {64, 13, 421}, {9999, 999, 99999}};
  for (const Refresh& r : refreshes) {
    SCOPED_TRACE(r.lines);
    refresh_progress(progress, r.lines, r.symbols, r.space);
    EXPECT_EQ(shown.row(2), progress_row(r.lines, r.symbols, r.space));
    EXPECT_EQ(shown.screen.pages[0].cursor_row, 2);
    EXPECT_EQ(shown.screen.pages[0].cursor_column, 71 + number(r.space).size());
  }
  EXPECT_EQ(shown.row(0), "Enter Project File name to Cross Reference: A.PRJ");
  EXPECT_EQ(shown.row(1), "");
  EXPECT_EQ(shown.row(3), "");
}

TEST(ProgressDisplay, FiveDigitLineCountsLeaveTheNextLabelWhole) {
  struct Case {
    std::int64_t lines, symbols, space;
  } cases[] = {{10000, 1, 10}, {32767, 32767, 999999999}, {99999, 99999, 123456789}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ScreenWithConsole shown(25, 80);
    ASSERT_NE(shown.console, nullptr);
    ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
    start_progress(progress);
    refresh_progress(progress, 32, 0, 0);
    refresh_progress(progress, c.lines, c.symbols, c.space);
    std::string row = shown.row(progress.line.row);
    EXPECT_EQ(row, progress_row(c.lines, c.symbols, c.space));
    EXPECT_EQ(row.substr(18, 8), number(c.lines) + std::string(8 - number(c.lines).size(), ' '));
    EXPECT_EQ(row.substr(26, 16), "Symbols Found...");
    EXPECT_EQ(row.substr(51, 20), "Symbol Space Used...");
  }
}

TEST(ProgressDisplay, OnANarrowScreenTheNumbersGetTheRowBelowTheLabels) {
  struct Case {
    const char* what;
    int columns;
    int lines_before;  // printed before the labels; enough of them start the labels at the bottom
    std::vector<std::string> rows;  // from the labels' first row to the numbers' row
  } cases[] = {
      {"40 columns",
       40,
       0,
       {"Working: Line #...        Symbols Found.", "..         Symbol Space Used...",
        "64  10  1000"}},
      {"40 columns at the bottom",
       40,
       30,
       {"Working: Line #...        Symbols Found.", "..         Symbol Space Used...",
        "64  10  1000"}},
      {"labels fill the row", 71, 0, {kLabels.substr(1), "", "64  10  1000"}},
      {"labels fit but leave no room for large numbers",
       79,
       0,
       {kLabels.substr(1), "64  10  1000"}},
      {"30 columns at the bottom",
       30,
       30,
       {"Working: Line #...        Symb", "ols Found...         Symbol Sp", "ace Used...",
        "64  10  1000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreenWithConsole shown(25, c.columns);
    ASSERT_NE(shown.console, nullptr);
    std::fputs(std::string(static_cast<std::size_t>(c.lines_before), '\n').c_str(),
               shown.console.get());
    ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
    start_progress(progress);
    refresh_progress(progress, 32, 3, 99);
    int number_row = progress.line.row;
    EXPECT_EQ(shown.row(number_row), "32  3  99");
    refresh_progress(progress, 64, 10, 1000);

    int first_row = number_row - static_cast<int>(c.rows.size()) + 1;
    EXPECT_EQ(first_row, c.lines_before == 0 ? 1 : 25 - static_cast<int>(c.rows.size()));
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(shown.row(first_row + static_cast<int>(i)), c.rows[i]) << "row " << i;
    }
  }
}

// Passes every service to the screen and keeps the progress row as it stands whenever the
// cursor goes to the first number, that is as the previous refresh left it.
struct RefreshRecorder final : VideoService {
  explicit RefreshRecorder(MemoryScreen& shown) : screen(shown) {}
  MemoryScreen& screen;
  std::vector<std::string> rows_before_refresh;

  std::uint8_t active_page() override { return screen.active_page(); }
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) override {
    show_printed_text(screen);
    if (column == 18) rows_before_refresh.push_back(screen_row(screen, page, row));
    screen.set_cursor_position(page, row, column);
  }
  void read_cursor_position(std::uint8_t page, std::uint8_t& row, std::uint8_t& column) override {
    screen.read_cursor_position(page, row, column);
  }
  void read_char_attribute(std::uint8_t page, std::uint8_t& character,
                           std::uint8_t& attribute) override {
    screen.read_char_attribute(page, character, attribute);
  }
  void write_char_attribute(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                            std::uint16_t count) override {
    screen.write_char_attribute(page, character, attribute, count);
  }
  void write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) override {
    screen.write_char(page, character, count);
  }
  void write_teletype_char(std::uint8_t page, std::uint8_t character,
                           std::uint8_t colour) override {
    screen.write_teletype_char(page, character, colour);
  }
  void read_video_state(std::uint8_t& mode, std::uint8_t& columns, std::uint8_t& page) override {
    screen.read_video_state(mode, columns, page);
  }
};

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

TEST(ProgressDisplay, OnATerminalRefreshesComeAtMostEveryRedrawInterval) {
  struct Step {
    int at_ms;  // the clock when the refresh comes
    bool last;  // the refresh after the last line, always drawn
    bool drawn;
  } steps[] = {
      {0, false, true},    // the first refresh is always drawn
      {10, false, false},  //
      {39, false, false},  // just within the interval of the first
      {40, false, true},   // a full interval after the first
      {41, false, false},  //
      {200, false, true},  // long after
      {201, true, true},   // the last refresh, however soon
  };
  ScreenWithConsole shown(25, 80);
  ASSERT_NE(shown.console, nullptr);
  ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_test_clock};
  const std::chrono::steady_clock::time_point start{std::chrono::hours(1)};
  test_now = start;
  start_progress(progress);
  std::string row = shown.row(progress.line.row);
  std::int64_t lines = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.at_ms);
    test_now = start + std::chrono::milliseconds(step.at_ms);
    lines += 32;
    if (step.last) {
      finish_progress(progress, lines, lines / 2, lines * 10);
    } else {
      refresh_progress(progress, lines, lines / 2, lines * 10);
    }
    if (step.drawn) row = progress_row(lines, lines / 2, lines * 10);
    EXPECT_EQ(shown.row(progress.line.row), row);
  }
}

TEST(ProgressDisplay, RedirectedEveryRefreshIsPrintedWhateverTheClock) {
  File console(scratch_stream());
  ASSERT_NE(console, nullptr);
  ProgressDisplay progress{console.get(), nullptr, {}, read_test_clock};
  test_now = std::chrono::steady_clock::time_point{};
  start_progress(progress);
  refresh_progress(progress, 32, 1, 40);
  refresh_progress(progress, 64, 2, 80);
  finish_progress(progress, 70, 3, 90);
  EXPECT_EQ(stream_contents(console.get()), kLabels + "32140" + "64280" + "70390");
}

TEST(ProgressDisplay, FiguresThatWouldReachTheNextLabelMoveBelowTheLabels) {
  struct Case {
    std::int64_t lines, symbols, space;
    bool below;
  } cases[] = {
      {99'999'998, 999'999'998, 999'999'998, false},  // one less than the widest that fit
      {100'000'000, 5, 150, true},
      {64, 1'000'000'000, 150, true},
      {64, 5, 1'000'000'000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    ScreenWithConsole shown(25, 80);
    ASSERT_NE(shown.console, nullptr);
    ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
    start_progress(progress);
    int labels_row = progress.line.row;
    refresh_progress(progress, 32, 4, 120);
    refresh_progress(progress, c.lines, c.symbols, c.space);
    refresh_progress(progress, c.lines + 1, c.symbols + 1, c.space + 1);
    if (!c.below) {
      EXPECT_EQ(shown.row(labels_row), progress_row(c.lines + 1, c.symbols + 1, c.space + 1));
      continue;
    }
    EXPECT_EQ(shown.row(labels_row), kLabels.substr(1));
    EXPECT_EQ(progress.line.row, labels_row + 1);
    EXPECT_EQ(shown.row(labels_row + 1),
              number(c.lines + 1) + "  " + number(c.symbols + 1) + "  " + number(c.space + 1));
  }
}

TEST(ProgressDisplay, RedirectedOutputCarriesTheNumbersOneAfterAnother) {
  TempDir dir;
  std::vector<std::string> lines = project_lines(64);
  write_file(dir.file("PROGRESS.PRJ"), joined(lines));
  ChildResult result = run_child({"progress.prj"}, in_directory(dir.path()));

  std::string expected = std::string(kBannerLead) + std::string(kTitleLine) +
                         std::string(kNoticeLine) + std::string(kContactLine) +
                         std::string(kVersionLine) + kPrompt + "progress.prj\n" + kLabels;
  for (auto [line_count, figures] : {std::pair{32, figures_after(lines, 31)},
                                     {64, figures_after(lines, 63)},
                                     {64, figures_after(lines, 64)}}) {
    expected += number(line_count) + number(figures.symbol_count) + number(figures.symbol_space);
  }
  expected += std::string(kWriting) + kDone + kOutputIs + "PROGRESS.XRJ\n";
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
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
