// The live progress line: lines read, symbols found and symbol space used, rewritten in place.
#pragma once

#include <cstdint>
#include <cstdio>

struct VideoService;

// Where the cursor stood right after the labels were printed.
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
// Rewrites the three numbers behind their labels.
void refresh_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                      std::int64_t symbol_space);
