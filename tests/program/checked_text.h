// A project file's text analysed as a check reads it, for the program model's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "reading/checked_reading.h"

// The analysis of `text` as a check reads a file opened at `path`.
inline CheckedFile checked(const std::string& path, const std::string& text) {
  CheckedFile file;
  file.path = path;
  LineReader reader = line_reader_for_bytes(text.data(), text.size());
  RunCounters counters;
  Analysis analysis{nullptr, counters};
  analysis.log = &file.log;
  EXPECT_TRUE(analyse_checked_lines(reader, analysis, file));
  return file;
}
