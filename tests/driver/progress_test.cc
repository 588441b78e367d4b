// Tests of the progress line itself: on the in-memory screen, and redirected in a run.
#include "driver/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/memory_screen.h"
#include "driver/messages.h"
#include "driver/progress_support.h"
#include "report/banner.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// The text goes through two paths to one screen: the console stream carries the prompt and labels,
// while the numbers are written at fixed columns through the video service. The prompt takes row 0
// and the newline that opens the labels leaves row 1 blank, so the labels belong on row 2.
TEST(ProgressDisplay, NumbersStandBehindTheirLabels) {
  ScreenWithConsole shown(25, 80);
  ASSERT_NE(shown.console, nullptr);
  std::fputs("Enter Project File name to Cross Reference: A.PRJ\n", shown.console.get());
  ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
  start_progress(progress);
  EXPECT_EQ(progress.line.row, 2);
  // The labels are 71 characters long, so the cursor rests at column 71, which is also where the
  // third number starts.
  EXPECT_EQ(progress.line.column, 71);
  EXPECT_EQ(shown.row(2), kLabels.substr(1));

  // The figures only grow, as in a run. 64 comes twice because the refresh at the end of reading
  // can repeat the line count of the last regular one with newer symbol figures.
  struct Refresh {
    std::int64_t lines, symbols, space;
  } refreshes[] = {{32, 5, 150}, {64, 12, 400}, {64, 13, 421}, {9999, 999, 99999}};
  for (const Refresh& r : refreshes) {
    SCOPED_TRACE(r.lines);
    refresh_progress(progress, r.lines, r.symbols, r.space);
    EXPECT_EQ(shown.row(2), progress_row(r.lines, r.symbols, r.space));
    EXPECT_EQ(shown.screen.pages[0].cursor_row, 2);
    // The cursor must end right behind the last number, since the next console text continues
    // there: for a space of 150 that is column 74.
    EXPECT_EQ(shown.screen.pages[0].cursor_column, 71 + number(r.space).size());
  }
  EXPECT_EQ(shown.row(0), "Enter Project File name to Cross Reference: A.PRJ");
  EXPECT_EQ(shown.row(1), "");
  EXPECT_EQ(shown.row(3), "");
}

// The line count has eight columns, 18 to 25, before the next label. The third value of the second
// case has nine digits, which from column 71 end at column 79, the last one of the row.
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
    // Short numbers go first, so that the wider ones must overwrite them in the same columns.
    refresh_progress(progress, 32, 0, 0);
    refresh_progress(progress, c.lines, c.symbols, c.space);
    std::string row = shown.row(progress.line.row);
    EXPECT_EQ(row, progress_row(c.lines, c.symbols, c.space));
    EXPECT_EQ(row.substr(18, 8), number(c.lines) + std::string(8 - number(c.lines).size(), ' '));
    EXPECT_EQ(row.substr(26, 16), "Symbols Found...");
    EXPECT_EQ(row.substr(51, 20), "Symbol Space Used...");
  }
}

// The labels wrap at the screen's width, and the numbers then share one row below them, two blanks
// apart. At 71 columns the labels end exactly at the edge and the cursor has already moved on,
// hence the empty row between. At 79 columns only eight places remain behind the labels, too few
// for a nine-digit number.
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
    // Thirty newlines exceed the 25 rows, so the labels and the numbers' row must scroll the
    // screen to find room.
    std::fputs(std::string(static_cast<std::size_t>(c.lines_before), '\n').c_str(),
               shown.console.get());
    ProgressDisplay progress{shown.console.get(), &shown.screen, {}, read_slow_clock};
    start_progress(progress);
    refresh_progress(progress, 32, 3, 99);
    int number_row = progress.line.row;
    EXPECT_EQ(shown.row(number_row), "32  3  99");
    // The second refresh has to reuse the row that the first one chose. Taking a new row each time
    // would push the labels upwards, and the row check below would fail.
    refresh_progress(progress, 64, 10, 1000);

    int first_row = number_row - static_cast<int>(c.rows.size()) + 1;
    // From the top, the labels' own newline puts them on row 1. From the bottom, the block ends on
    // row 24: three rows start at 22, four at 21.
    EXPECT_EQ(first_row, c.lines_before == 0 ? 1 : 25 - static_cast<int>(c.rows.size()));
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(shown.row(first_row + static_cast<int>(i)), c.rows[i]) << "row " << i;
    }
  }
}

// The interval of 40 ms counts from the last refresh drawn, not from the last one asked for: the
// skipped calls at 10 and 39 do not delay the one at 40, and the one at 41 is measured from 40.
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
    // After a skipped refresh the row must still hold the earlier figures: at 41 ms the count is
    // 160, but the screen keeps 128, 64 and 1280.
    if (step.drawn) row = progress_row(lines, lines / 2, lines * 10);
    EXPECT_EQ(shown.row(progress.line.row), row);
  }
}

// A null video service with terminal_without_cursor left unset stands for redirected output. There
// the numbers follow each other without separators, so 32, 1 and 40 become "32140", and a clock
// that never moves holds none back.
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

// A terminal without cursor would show every refresh's numbers run together on one row, which
// grows by megabytes on a large file; it gets one line, when reading stops.
TEST(ProgressDisplay, OnATerminalWithoutCursorTheLineIsWrittenOnceWhenReadingStops) {
  struct Shown {
    std::int64_t lines, symbols, space;
  };
  struct Case {
    const char* what;
    std::vector<Shown> refreshes;  // every 32 lines
    bool finished;                 // the last line was read; else the run stops (settles)
    Shown last;                    // the figures after the last line, when finished
    // Numbers are padded to 8 and 9 columns before the next label, so "31" gets six blanks. One
    // that fills its field still gets one blank, as the nine digits of 123456789 do.
    std::string expected;
  } cases[] = {
      {"a short file: no refresh before the last line",
       {},
       true,
       {31, 3, 99},
       "\nWorking: Line #...31      Symbols Found...3        Symbol Space Used...99"},
      {"many refreshes, the final figures alone",
       {{32, 1, 40}, {64, 2, 80}, {99968, 4999, 123000}},
       true,
       {100000, 5000, 123456},
       "\nWorking: Line #...100000  Symbols Found...5000     Symbol Space Used...123456"},
      {"figures that fill the blanks keep one before the next label",
       {{32, 1, 40}},
       true,
       {123456789, 1234567890, 12345678901},
       "\nWorking: Line #...123456789 Symbols Found...1234567890 Symbol Space Used...12345678901"},
      {"a run stopped after refreshes: the figures of the last one",
       {{32, 1, 40}, {64, 2, 80}},
       false,
       {},
       "\nWorking: Line #...64      Symbols Found...2        Symbol Space Used...80"},
      {"a run stopped before any refresh: the labels alone", {}, false, {}, kLabels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File console(scratch_stream());
    ASSERT_NE(console, nullptr);
    // With this clock no refresh comes too soon to be drawn, so the silence checked below comes
    // from terminal_without_cursor and not from the redraw interval.
    ProgressDisplay progress{console.get(), nullptr, {}, read_slow_clock};
    progress.terminal_without_cursor = true;
    start_progress(progress);
    for (const Shown& r : c.refreshes) refresh_progress(progress, r.lines, r.symbols, r.space);
    // Even the labels are held back until reading stops; the refreshes only leave their figures
    // for settle_progress to write.
    EXPECT_EQ(stream_contents(console.get()), "");
    if (c.finished) {
      finish_progress(progress, c.last.lines, c.last.symbols, c.last.space);
    } else {
      settle_progress(progress);
    }
    settle_progress(progress);  // a run that stops after its line was written adds nothing
    EXPECT_EQ(stream_contents(console.get()), c.expected);
  }
}

// The fields hold 8, 9 and 9 digits on an 80-column screen. One digit more in the first or second
// would overwrite the next label's first letter, and in the third would run past the row. A single
// number that is too wide moves all three below.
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
    // Taken before any refresh, because progress.line.row moves on to the numbers' row once they
    // go below.
    int labels_row = progress.line.row;
    refresh_progress(progress, 32, 4, 120);
    refresh_progress(progress, c.lines, c.symbols, c.space);
    // Growing by one reaches the widest figures that fit, 99999999 and twice 999999999. In the
    // other cases it shows that later refreshes stay on the lower row.
    refresh_progress(progress, c.lines + 1, c.symbols + 1, c.space + 1);
    if (!c.below) {
      EXPECT_EQ(shown.row(labels_row), progress_row(c.lines + 1, c.symbols + 1, c.space + 1));
      continue;
    }
    // The numbers 32, 4 and 120 drawn earlier behind the labels must be blanked, or stale figures
    // would stand above the current ones.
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

}  // namespace
