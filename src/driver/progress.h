// The live progress line: lines read, symbols found and symbol space used, rewritten in place.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

struct VideoService;

// Where the numbers go: the cursor as read right after the labels, column 71 when the labels
// fit on their row. On a narrower screen the labels wrap, and this is instead the first column
// of the row below them, where the three numbers stand side by side.
struct ProgressLine {
  int row = 0;
  int column = 0;
};

// The time source that paces the refreshes on a terminal.
using ProgressClock = std::chrono::steady_clock::time_point (*)();

// On a terminal, numbers are redrawn at most this often: a person sees no difference, and the
// terminal is spared drawing hundreds of thousands of refreshes of a large file.
inline constexpr std::chrono::milliseconds kRedrawInterval{40};

struct ProgressDisplay {
  std::FILE* out = nullptr;
  VideoService* video = nullptr;  // empty when output is not a terminal: numbers then follow on
  ProgressLine line;
  ProgressClock clock = std::chrono::steady_clock::now;
  // Without video, `out` is a terminal that cannot move its cursor (TERM=dumb, Emacs' shell):
  // the numbers could only run on into one endless row, so the whole progress line is written
  // once, when the run stops reading.
  bool terminal_without_cursor = false;
  bool drawn = false;  // numbers have been drawn on the terminal, or the line written once
  std::chrono::steady_clock::time_point drawn_at{};  // when they were drawn last
  // The figures of the latest refresh left out on the terminal, until numbers are drawn again.
  bool left_out = false;
  std::int64_t left_out_lines_read = 0;
  std::int64_t left_out_symbol_count = 0;
  std::int64_t left_out_symbol_space = 0;
};

// Prints the labels and notes where the cursor stands after them; on a terminal without cursor
// prints nothing yet.
void start_progress(ProgressDisplay& progress);
// Rewrites the three numbers behind their labels. The figures never decrease during a run, so
// each number covers the one before it without erasing. On a terminal a refresh within
// kRedrawInterval of the last drawn one is left out; redirected, every refresh is printed; on a
// terminal without cursor every one is left out. Once a figure would reach the label after it,
// the numbers are cleared and move to the row below the labels for the rest of the run.
void refresh_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                      std::int64_t symbol_space);
// The refresh after the last line: as refresh_progress, but always drawn. On a terminal without
// cursor, writes the labels with these figures behind them, as a wide terminal ends up showing
// them.
void finish_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                     std::int64_t symbol_space);
// For a run that stops before its last line: draws the refresh last left out on the terminal,
// so the screen shows the figures of the last refresh, as redirected output has them. Prints
// nothing when no refresh was left out, except on a terminal without cursor, which then gets
// the labels alone.
void settle_progress(ProgressDisplay& progress);
