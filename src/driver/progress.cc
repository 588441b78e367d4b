// Progress display.
#include "driver/progress.h"

#include <cinttypes>
#include <cstring>

#include "console/cursor_service.h"

namespace {

// The labels' text: "\n", each label and the blanks behind the first two, in this order.
constexpr const char* kLinesLabel = "Working: Line #...";
constexpr const char* kSymbolsLabel = "Symbols Found...";
constexpr const char* kSpaceLabel = "Symbol Space Used...";
constexpr int kLabelsEnd = 71;         // the cursor column behind the labels on a wide screen
constexpr int kLinesBehindEnd = 53;    // "Working: Line #..." ends at column 18
constexpr int kSymbolsBehindEnd = 29;  // "Symbols Found..." ends at column 42
constexpr int kFarRight = 255;         // the cursor stops at the row's last column
// Behind its label at column 71, the symbol space needs the nine columns of an 80-column row
// to grow into: on a row of 72 to 79 columns a large figure would wrap and scroll the screen.
constexpr int kWideRowLastColumn = 79;
// The widest figures that fit behind their labels: eight blanks behind the lines read, nine
// behind the symbols found, and the nine columns left on a wide row behind the symbol space.
constexpr std::int64_t kWidestLinesRead = 99'999'999;
constexpr std::int64_t kWidestSymbolCount = 999'999'999;
constexpr std::int64_t kWidestSymbolSpace = 999'999'999;
constexpr const char* kLinesReadBlanks = "        ";
constexpr const char* kSymbolCountBlanks = "         ";
constexpr const char* kSymbolSpaceBlanks = "         ";

bool writes_once(const ProgressDisplay& progress) {
  return progress.video == nullptr && progress.terminal_without_cursor;
}

bool labels_fit(const ProgressLine& line) { return line.column == kLabelsEnd; }

ProgressLine read_cursor(ProgressDisplay& progress) {
  std::fflush(progress.out);
  std::int16_t row = 0;
  std::int16_t column = 0;
  get_cursor(*progress.video, row, column);
  return ProgressLine{row, column};
}

void move_to(ProgressDisplay& progress, int column) {
  set_cursor(*progress.video, static_cast<std::int16_t>(progress.line.row),
             static_cast<std::int16_t>(column));
}

// Moving far right and reading where the cursor stopped tells the row's width; the cursor then
// goes back behind the labels. This also catches a row exactly 71 columns wide, where a terminal
// may hold the cursor behind the last cell, waiting to wrap, and report it at column 71.
bool row_is_wide(ProgressDisplay& progress) {
  move_to(progress, kFarRight);
  int last_column = read_cursor(progress).column;
  move_to(progress, kLabelsEnd);
  return last_column >= kWideRowLastColumn;
}

void print_number(std::FILE* out, std::int64_t number) { std::fprintf(out, "%" PRId64, number); }

void print_labels(std::FILE* out) {
  std::fputc('\n', out);
  std::fputs(kLinesLabel, out);
  std::fputs(kLinesReadBlanks, out);
  std::fputs(kSymbolsLabel, out);
  std::fputs(kSymbolCountBlanks, out);
  std::fputs(kSpaceLabel, out);
}

// A figure in the blanks behind its label; one that fills them still keeps one blank before
// the next label.
void print_in_blanks(std::FILE* out, std::int64_t number, const char* blanks) {
  int width = std::fprintf(out, "%" PRId64, number);
  int blank_count = static_cast<int>(std::strlen(blanks));
  std::fprintf(out, "%*s", width < blank_count ? blank_count - width : 1, "");
}

// The progress line of a terminal without cursor, written once: the labels with the figures
// where a wide terminal shows them at the end. Nothing follows it, as nothing follows the
// numbers of the last refresh elsewhere.
void write_line_once(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                     std::int64_t symbol_space) {
  std::fputc('\n', progress.out);
  std::fputs(kLinesLabel, progress.out);
  print_in_blanks(progress.out, lines_read, kLinesReadBlanks);
  std::fputs(kSymbolsLabel, progress.out);
  print_in_blanks(progress.out, symbol_count, kSymbolCountBlanks);
  std::fputs(kSpaceLabel, progress.out);
  print_number(progress.out, symbol_space);
  progress.drawn = true;
}

void leave_out(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
               std::int64_t symbol_space) {
  progress.left_out = true;
  progress.left_out_lines_read = lines_read;
  progress.left_out_symbol_count = symbol_count;
  progress.left_out_symbol_space = symbol_space;
}

bool fit_behind_labels(std::int64_t lines_read, std::int64_t symbol_count,
                       std::int64_t symbol_space) {
  return lines_read <= kWidestLinesRead && symbol_count <= kWidestSymbolCount &&
         symbol_space <= kWidestSymbolSpace;
}

// Clears the numbers behind the labels and takes the fresh row below them, as a narrow screen
// does from the start.
void move_numbers_below(ProgressDisplay& progress) {
  move_to(progress, progress.line.column - kLinesBehindEnd);
  std::fputs(kLinesReadBlanks, progress.out);
  move_to(progress, progress.line.column - kSymbolsBehindEnd);
  std::fputs(kSymbolCountBlanks, progress.out);
  move_to(progress, progress.line.column);
  std::fputs(kSymbolSpaceBlanks, progress.out);
  move_to(progress, 0);
  std::fputc('\n', progress.out);
  progress.line = read_cursor(progress);
}

void draw_numbers(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                  std::int64_t symbol_space) {
  if (labels_fit(progress.line) && !fit_behind_labels(lines_read, symbol_count, symbol_space)) {
    move_numbers_below(progress);
  }
  if (!labels_fit(progress.line)) {
    move_to(progress, progress.line.column);
    std::fprintf(progress.out, "%" PRId64 "  %" PRId64 "  %" PRId64, lines_read, symbol_count,
                 symbol_space);
    return;
  }
  move_to(progress, progress.line.column - kLinesBehindEnd);
  print_number(progress.out, lines_read);
  move_to(progress, progress.line.column - kSymbolsBehindEnd);
  print_number(progress.out, symbol_count);
  move_to(progress, progress.line.column);
  print_number(progress.out, symbol_space);
}

void show_numbers(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                  std::int64_t symbol_space, bool always) {
  if (writes_once(progress)) {
    if (always && !progress.drawn)
      write_line_once(progress, lines_read, symbol_count, symbol_space);
    if (!always) leave_out(progress, lines_read, symbol_count, symbol_space);
    return;
  }
  if (progress.video == nullptr) {
    print_number(progress.out, lines_read);
    print_number(progress.out, symbol_count);
    print_number(progress.out, symbol_space);
    return;
  }
  std::chrono::steady_clock::time_point now = progress.clock();
  if (!always && progress.drawn && now - progress.drawn_at < kRedrawInterval) {
    leave_out(progress, lines_read, symbol_count, symbol_space);
    return;
  }
  draw_numbers(progress, lines_read, symbol_count, symbol_space);
  progress.drawn = true;
  progress.drawn_at = now;
  progress.left_out = false;
}

}  // namespace

void start_progress(ProgressDisplay& progress) {
  if (writes_once(progress)) return;
  print_labels(progress.out);
  if (progress.video == nullptr) return;
  progress.line = read_cursor(progress);
  if (labels_fit(progress.line) && row_is_wide(progress)) return;
  // The labels wrapped, or the row leaves the numbers too little room behind them: the numbers
  // get the fresh row below, which nothing else writes to.
  std::fputc('\n', progress.out);
  progress.line = read_cursor(progress);
}

void refresh_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                      std::int64_t symbol_space) {
  show_numbers(progress, lines_read, symbol_count, symbol_space, false);
}

void finish_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                     std::int64_t symbol_space) {
  show_numbers(progress, lines_read, symbol_count, symbol_space, true);
}

void settle_progress(ProgressDisplay& progress) {
  if (writes_once(progress) && !progress.drawn && !progress.left_out) {
    // No refresh came: the labels alone, as a terminal shows them.
    print_labels(progress.out);
    progress.drawn = true;
    return;
  }
  if (!progress.left_out) return;
  show_numbers(progress, progress.left_out_lines_read, progress.left_out_symbol_count,
               progress.left_out_symbol_space, true);
}
