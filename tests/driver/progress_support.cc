// The progress line's test support.
#include "driver/progress_support.h"

#include <cinttypes>
#include <cstdio>

#include "analysis/statement_classifier.h"
#include "driver/progress.h"

std::string number(std::int64_t value) {
  // Holds the longest value, 20 characters for the smallest 64-bit number with its sign, and the
  // terminating zero.
  char text[24];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return text;
}

std::string progress_row(std::int64_t lines, std::int64_t symbols, std::int64_t space) {
  // Without their leading line feed the labels end just before column 71; the nine blanks give the
  // last number its place. For 64, 12 and 400 the finished row is 74 characters long.
  std::string row = kLabels.substr(1) + std::string(9, ' ');
  for (auto [column, value] : {std::pair{18, lines}, {42, symbols}, {71, space}}) {
    std::string digits = number(value);
    row.replace(static_cast<std::size_t>(column), digits.size(), digits);
  }
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

Figures figures_after(const std::vector<std::string>& lines, std::size_t count) {
  // Each call starts from a new table, so the figures depend on the first `count` lines alone.
  // `count` must not exceed the number of lines.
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

std::chrono::steady_clock::time_point read_slow_clock() {
  // Moves the same `test_now` that read_test_clock returns, so the two clocks share one time,
  // which carries over from test to test.
  test_now += kRedrawInterval + std::chrono::milliseconds(10);
  return test_now;
}
