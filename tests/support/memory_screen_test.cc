// Tests of the in-memory screen: printed text shown at the cursor, pages out of range.
#include "support/memory_screen.h"

#include <gtest/gtest.h>

#include <memory>

#include "console/cursor_service.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

TEST(MemoryScreen, ShowsPrintedTextAtTheCursorInTheOrderPrinted) {
  File console(scratch_stream());
  ASSERT_NE(console, nullptr);
  MemoryScreen screen(4, 20);
  screen.console = console.get();

  std::fputs("first\nsecond", console.get());
  set_cursor(screen, 0, 10);
  std::fputs("X", console.get());
  set_cursor(screen, 3, 18);
  std::fputs("wrap", console.get());
  show_printed_text(screen);

  // The line feed returned to the first column; the move came after "second", the wrap at the
  // bottom row scrolled everything up by one.
  EXPECT_EQ(screen_row(screen, 0, 0), "second");
  EXPECT_EQ(screen_row(screen, 0, 1), "");
  EXPECT_EQ(screen_row(screen, 0, 2), std::string(18, ' ') + "wr");
  EXPECT_EQ(screen_row(screen, 0, 3), "ap");
  EXPECT_EQ(screen.console_shown, 17);

  // Shown bytes are not shown twice.
  show_printed_text(screen);
  EXPECT_EQ(screen_row(screen, 0, 3), "ap");
}

TEST(MemoryScreen, PagesBeyondTheEighthAreIgnored) {
  MemoryScreen screen(25, 80);
  screen.active_page_byte = 8;
  set_cursor(screen, 2, 2);
  write_string(screen, "lost", 7, 0);
  std::int16_t row = -1, column = -1, character = -1, foreground = -1, background = -1;
  get_cursor(screen, row, column);
  read_cell(screen, character, foreground, background);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(character, 0);
  for (int page = 0; page < 8; ++page) EXPECT_EQ(screen_row(screen, page, 2), "");
}

}  // namespace
