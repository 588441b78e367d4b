// The live progress line: lines read, symbols found and symbol space used, rewritten in place.
#pragma once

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

struct ProgressDisplay {
  std::FILE* out = nullptr;
  VideoService* video = nullptr;  // empty when output is not a terminal: numbers then follow on
  ProgressLine line;
};

// Prints the labels and notes where the cursor stands after them.
void start_progress(ProgressDisplay& progress);
// Rewrites the three numbers behind their labels. The figures never decrease during a run, so
// each number covers the one before it without erasing.
void refresh_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                      std::int64_t symbol_space);
