// Tests of the console cursor service on the in-memory screen.
#include "console/cursor_service.h"

#include <gtest/gtest.h>

#include "support/memory_screen.h"

namespace {

// Checks the cursor service by calling it on an in-memory screen and comparing the cells and
// cursor that result. Apart from the attribute table, which needs no screen, each test builds its
// own MemoryScreen, so no state passes from one test to the next. Writes land at the active page's
// cursor, so a test usually places the cursor first, writes, then reads the cells straight from
// the screen. Positions are read back through the service itself, by way of cursor_of.
constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Cursor {
  std::int16_t row;
  std::int16_t column;
  bool operator==(const Cursor&) const = default;
};

// Starts from -1, -1, so a get_cursor that left its outputs unset could not match an expected
// position.
Cursor cursor_of(VideoService& video) {
  Cursor cursor{-1, -1};
  get_cursor(video, cursor.row, cursor.column);
  return cursor;
}

// The foreground's low four bits fill the low half of the byte, the background's low three bits go
// above them, and blinking sets the top bit. For 30 on 1 that is 0x80 + 0x10 + 0x0E = 0x9E.
TEST(CursorService, AttributeByte) {
  struct Case {
    std::int16_t foreground;
    std::int16_t background;
    std::uint8_t attribute;
  } cases[] = {
      {7, 0, 0x07},           {15, 7, 0x7F},
      {1, 4, 0x41},           {0, 9, 0x10},  // only the background's low three bits count
      {0, -1, 0x70},                         //
      {16, 0, 0x80},       // above 15: blinking in the colour of the low four bits
      {16 + 14, 1, 0x9E},  //
      {31, 7, 0xFF},       //
      {0x0105, 0, 0x05},   // only the low byte of a number counts
      {0x0110, 0x0203, 0xB0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.foreground << " on " << c.background);
    EXPECT_EQ(cell_attribute(c.foreground, c.background), c.attribute);
  }
}

TEST(CursorService, WritesCellsWithTheAttributeWithoutMovingTheCursor) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 3, 10);
  // Foreground 20 is 16 + 4, so colour 4 blinking on background 2 gives 0xA4.
  write_cells(screen, 3, 'x', 20, 2);
  EXPECT_EQ(screen_row(screen, 0, 3), std::string(10, ' ') + "xxx");
  for (int column = 10; column < 13; ++column) {
    EXPECT_EQ(screen_cell(screen, 0, 3, column).attribute, 0xA4);
  }
  // The cell just past the three written ones still has the attribute of an untouched cell.
  EXPECT_EQ(screen_cell(screen, 0, 3, 13).attribute, 0x07);
  EXPECT_EQ(cursor_of(screen), (Cursor{3, 10}));

  // Replaces the first x, because the cursor still stands at column 10.
  write_cell(screen, 'y', 1, 0);
  EXPECT_EQ(screen_row(screen, 0, 3), std::string(10, ' ') + "yxx");
  EXPECT_EQ(cursor_of(screen), (Cursor{3, 10}));
}

TEST(CursorService, CountUsesItsLowByteAndRunsOnToTheNextRow) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 0, 78);
  // The low byte of 0x0104 is 4: two cells fill columns 78 and 79, the other two start the next
  // row.
  write_cells(screen, 0x0104, '#', 7, 0);
  EXPECT_EQ(screen_row(screen, 0, 0), std::string(78, ' ') + "##");
  EXPECT_EQ(screen_row(screen, 0, 1), "##");
  // The low byte is 0, so nothing is written; a single '!' would show at column 78.
  write_cells(screen, 0x0100, '!', 7, 0);
  EXPECT_EQ(screen_row(screen, 0, 0), std::string(78, ' ') + "##");
}

TEST(CursorService, WriteCharsKeepsEachCellsAttribute) {
  MemoryScreen screen(kRows, kColumns);
  // Relies on a new screen's cursor being at the top left. This cell gets 0x14 and the next one
  // 0x32, while the third stays untouched, so the three cells differ before write_chars runs over
  // them.
  write_cells(screen, 1, 'a', 4, 1);
  set_cursor(screen, 0, 1);
  write_cells(screen, 1, 'b', 2, 3);
  set_cursor(screen, 0, 0);
  write_chars(screen, 3, 'z');
  EXPECT_EQ(screen_row(screen, 0, 0), "zzz");
  EXPECT_EQ(screen_cell(screen, 0, 0, 0).attribute, 0x14);
  EXPECT_EQ(screen_cell(screen, 0, 0, 1).attribute, 0x32);
  EXPECT_EQ(screen_cell(screen, 0, 0, 2).attribute, 0x07);
  EXPECT_EQ(cursor_of(screen), (Cursor{0, 0}));
}

TEST(CursorService, SetCursorUsesTheLowBytes) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 0x0102, 0x0305);
  EXPECT_EQ(cursor_of(screen), (Cursor{2, 5}));
}

TEST(CursorService, EveryCallWorksOnThePageNamedByThePageByteAtThatTime) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 1, 1);
  // Switches pages behind the service's back; page 2 has a cursor of its own, still at the top
  // left.
  screen.active_page_byte = 2;
  EXPECT_EQ(cursor_of(screen), (Cursor{0, 0}));
  set_cursor(screen, 4, 6);
  // Unlike write_cell, put_cell moves the cursor on: P goes to column 6, "ab" to 7 and 8, which
  // leaves the cursor at 9.
  put_cell(screen, 'P', 7, 0);
  write_string(screen, "ab", 7, 0);
  EXPECT_EQ(screen_row(screen, 2, 4), "      Pab");
  EXPECT_EQ(screen_row(screen, 0, 4), "");
  EXPECT_EQ(screen.pages[2].cursor_column, 9);

  std::int16_t mode = -1, columns = -1, page = -1;
  get_video_mode(screen, mode, columns, page);
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(columns, kColumns);
  EXPECT_EQ(page, 2);

  // Back on page 0, the cursor is where it was left, whatever was done on page 2.
  screen.active_page_byte = 0;
  EXPECT_EQ(cursor_of(screen), (Cursor{1, 1}));
  write_cell(screen, 'Q', 7, 0);
  EXPECT_EQ(screen_row(screen, 0, 1), " Q");
  EXPECT_EQ(screen_row(screen, 2, 1), "");
}

TEST(CursorService, MovesByOneColumnStopAtTheLastColumn) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 5, 78);
  advance_cursor(screen);
  EXPECT_EQ(cursor_of(screen), (Cursor{5, 79}));
  advance_cursor(screen);
  EXPECT_EQ(cursor_of(screen), (Cursor{5, 79}));

  set_cursor(screen, 6, 78);
  put_cell(screen, 'a', 7, 0);
  put_cell(screen, 'b', 7, 0);
  // The cursor stayed at column 79 after 'b', so 'c' overwrites it.
  put_cell(screen, 'c', 7, 0);
  EXPECT_EQ(screen_row(screen, 0, 6), std::string(78, ' ') + "ac");
  EXPECT_EQ(screen_row(screen, 0, 7), "");
  EXPECT_EQ(cursor_of(screen), (Cursor{6, 79}));

  set_cursor(screen, 8, 77);
  // The string meets the same limit: y lands on column 79 and z replaces it, with nothing carried
  // to the next row.
  write_string(screen, "wxyz", 7, 0);
  EXPECT_EQ(screen_row(screen, 0, 8), std::string(77, ' ') + "wxz");
  EXPECT_EQ(screen_row(screen, 0, 9), "");
}

TEST(CursorService, WriteStringWritesControlBytesAsCharacters) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 2, 0);
  // These bytes take one cell each and advance the cursor by one, whereas write_teletype acts on
  // them.
  write_string(screen, "A\nB\r\a\b", 9, 1);
  const char expected[] = {'A', '\n', 'B', '\r', '\a', '\b'};
  for (int column = 0; column < 6; ++column) {
    SCOPED_TRACE(column);
    EXPECT_EQ(screen_cell(screen, 0, 2, column).character, expected[column]);
    EXPECT_EQ(screen_cell(screen, 0, 2, column).attribute, 0x19);
  }
  EXPECT_EQ(cursor_of(screen), (Cursor{2, 6}));
  EXPECT_EQ(screen_row(screen, 0, 3), "");
}

TEST(CursorService, ReadCellGivesForegroundPlusSixteenWhenBlinking) {
  struct Case {
    std::uint8_t attribute;
    std::int16_t foreground;
    std::int16_t background;
  } cases[] = {
      {0x07, 7, 0}, {0x1E, 14, 1}, {0x70, 0, 7}, {0x80, 16, 0}, {0x8C, 28, 0}, {0xFF, 31, 7},
  };
  MemoryScreen screen(kRows, kColumns);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "attribute " << int{c.attribute});
    set_cursor(screen, 1, 2);
    // Sets the attribute directly on the screen, so that decoding is checked without relying on
    // cell_attribute. For 0x8C the low half is 12 and the blink bit adds 16, giving 28.
    screen.write_char_attribute(0, 'k', c.attribute, 1);
    std::int16_t character = -1, foreground = -1, background = -1;
    EXPECT_EQ(read_cell(screen, character, foreground, background), 0);
    EXPECT_EQ(character, 'k');
    EXPECT_EQ(foreground, c.foreground);
    EXPECT_EQ(background, c.background);
  }
}

TEST(CursorService, ReadCellGivesBackWhatWriteCellWrote) {
  MemoryScreen screen(kRows, kColumns);
  set_cursor(screen, 0, 0);
  // A character above 0x7F must come back as 219, not as a negative number.
  write_cell(screen, 0xDB, 16 + 12, 5);
  std::int16_t character = -1, foreground = -1, background = -1;
  read_cell(screen, character, foreground, background);
  EXPECT_EQ(character, 0xDB);
  EXPECT_EQ(foreground, 28);
  EXPECT_EQ(background, 5);
}

TEST(CursorService, TeletypeObeysControlBytesWrapsAndScrolls) {
  // A screen this small lets a few characters reach both the right edge and the bottom row.
  MemoryScreen screen(3, 10);
  set_cursor(screen, 0, 0);
  // The backspace only moves the cursor back onto c, which d then replaces.
  for (char byte : std::string("abc\bd\r\nline")) write_teletype(screen, byte, 0);
  EXPECT_EQ(screen_row(screen, 0, 0), "abd");
  EXPECT_EQ(screen_row(screen, 0, 1), "line");
  EXPECT_EQ(cursor_of(screen), (Cursor{1, 4}));

  // A line feed alone keeps the column.
  write_teletype(screen, '\n', 0);
  EXPECT_EQ(cursor_of(screen), (Cursor{2, 4}));
  // The six digits fill columns 4 to 9 of the bottom row. Going on to x needs a new row, so the
  // screen scrolls up by one: "abd" is lost and "line" becomes the top row.
  for (char byte : std::string("123456x")) write_teletype(screen, byte, 0);
  EXPECT_EQ(screen_row(screen, 0, 0), "line");
  EXPECT_EQ(screen_row(screen, 0, 1), "    123456");
  EXPECT_EQ(screen_row(screen, 0, 2), "x");
  EXPECT_EQ(cursor_of(screen), (Cursor{2, 1}));
}

}  // namespace
