// Tests of the Windows console backend on a screen buffer of a real console: each sequence of
// cursor-service operations must leave the same cells, attributes and cursor as on the
// in-memory screen that models the BIOS. Without a console (a test run with its output in a
// pipe) they skip, unless TESSAVOR_REQUIRE_CONSOLE is set, as in the run inside a pseudo-terminal.
#include "console/console_video.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "console/cursor_service.h"
#include "support/memory_screen.h"

namespace {

// The cases below write their coordinates against this size, last row 29 and last column 99, so a
// change here moves the edges that the wrapping, stopping and scrolling cases aim at.
constexpr int kRows = 30;
constexpr int kColumns = 100;
constexpr WORD kGreyOnBlack = 0x07;

// A screen buffer of its own, not shown, of kRows by kColumns, cleared to grey blanks.
HANDLE make_screen_buffer() {
  HANDLE screen =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return screen;
  // Windows refuses a buffer smaller than its window and a window larger than its buffer. So the
  // window first shrinks to one cell, then the buffer takes its size, and only then does the
  // window grow to cover it.
  SMALL_RECT small_window{0, 0, 0, 0};
  SetConsoleWindowInfo(screen, TRUE, &small_window);
  SetConsoleScreenBufferSize(screen, COORD{kColumns, kRows});
  SMALL_RECT window{0, 0, kColumns - 1, kRows - 1};
  SetConsoleWindowInfo(screen, TRUE, &window);
  SetConsoleTextAttribute(screen, kGreyOnBlack);
  DWORD written = 0;
  // Characters and attributes are stored apart, and each call fills one of them: 3000 cells from
  // the top left corner, running on from row to row.
  FillConsoleOutputCharacterA(screen, ' ', kRows * kColumns, COORD{0, 0}, &written);
  FillConsoleOutputAttribute(screen, kGreyOnBlack, kRows * kColumns, COORD{0, 0}, &written);
  SetConsoleCursorPosition(screen, COORD{0, 0});
  return screen;
}

// Gives each test a screen buffer of its own and checks its size before the body runs. A skip or a
// fatal failure in SetUp keeps the body from running, so tests may use screen_ without checking
// it.
class ConsoleVideoTest : public testing::Test {
 protected:
  void SetUp() override {
    screen_ = make_screen_buffer();
    if (screen_ == INVALID_HANDLE_VALUE) {
      // Only the variable's presence counts, not its value.
      if (std::getenv("TESSAVOR_REQUIRE_CONSOLE") != nullptr) {
        FAIL() << "no console screen buffer: error " << GetLastError();
      }
      GTEST_SKIP() << "no console: the test program does not run in one";
    }
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(screen_, &info));
    // Window bounds are inclusive, hence the 1 added: 99 - 0 + 1 = 100. make_screen_buffer() does
    // not look at the results of its sizing calls, so a size that was not granted shows up here.
    ASSERT_EQ(info.srWindow.Right - info.srWindow.Left + 1, kColumns);
    ASSERT_EQ(info.srWindow.Bottom - info.srWindow.Top + 1, kRows);
  }
  void TearDown() override {
    // TearDown also runs after SetUp has skipped or failed, when there may be no handle to close.
    if (screen_ != INVALID_HANDLE_VALUE) CloseHandle(screen_);
  }

  HANDLE screen_ = INVALID_HANDLE_VALUE;
};

// Every cell and the cursor of the console's screen against those of the model.
void expect_same_screen(HANDLE screen, const MemoryScreen& model) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(GetConsoleScreenBufferInfo(screen, &info));
  EXPECT_EQ(info.dwCursorPosition.Y, model.pages[0].cursor_row);
  EXPECT_EQ(info.dwCursorPosition.X, model.pages[0].cursor_column);
  for (SHORT row = 0; row < kRows; ++row) {
    char characters[kColumns];
    WORD attributes[kColumns];
    DWORD got = 0;
    ReadConsoleOutputCharacterA(screen, characters, kColumns, COORD{0, row}, &got);
    ASSERT_EQ(got, static_cast<DWORD>(kColumns));
    ReadConsoleOutputAttribute(screen, attributes, kColumns, COORD{0, row}, &got);
    ASSERT_EQ(got, static_cast<DWORD>(kColumns));
    for (int column = 0; column < kColumns; ++column) {
      ScreenCell expected = screen_cell(model, 0, row, column);
      // A plain char may be signed; without the cast a byte from 0x80 up would compare as a
      // negative number.
      ASSERT_EQ(static_cast<std::uint8_t>(characters[column]), expected.character)
          << "row " << row << " column " << column;
      // The low byte holds the colours, as a BIOS attribute does; the console keeps flags of its
      // own in the high byte.
      ASSERT_EQ(attributes[column] & 0xFF, expected.attribute)
          << "row " << row << " column " << column;
    }
  }
}

// The fields start at -1, which is no character or colour, so a field that only one of the two
// screens fills in makes the comparison fail.
struct Cell {
  std::int16_t character = -1;
  std::int16_t foreground = -1;
  std::int16_t background = -1;
  bool operator==(const Cell&) const = default;
};

Cell cell_at_cursor(VideoService& video) {
  Cell cell;
  read_cell(video, cell.character, cell.foreground, cell.background);
  return cell;
}

TEST_F(ConsoleVideoTest, EveryServiceLeavesTheScreenAsTheBiosModelDoes) {
  struct Case {
    const char* what;
    std::function<void(VideoService&)> steps;
  } cases[] = {
      {"cells with colours, the cursor unmoved",
       [](VideoService& v) {
         set_cursor(v, 3, 10);
         write_cells(v, 5, 'A', 14, 1);
       }},
      {"characters keep each cell's attribute",
       [](VideoService& v) {
         set_cursor(v, 3, 10);
         write_cells(v, 5, 'A', 14, 1);
         set_cursor(v, 3, 12);
         // Starts on the third of the five coloured cells: columns 12 to 14 must stay 14 on 1, and
         // columns 15 to 17 grey on black.
         write_chars(v, 6, 'b');
       }},
      {"one cell, blinking colour",
       [](VideoService& v) {
         set_cursor(v, 7, 0);
         write_cell(v, 'C', 16 + 4, 2);
       }},
      {"a put cell moves the cursor on",
       [](VideoService& v) {
         set_cursor(v, 8, 40);
         put_cell(v, 'D', 15, 0);
         put_cell(v, 'E', 9, 3);
       }},
      {"a string of cells, control bytes as glyphs",
       [](VideoService& v) {
         set_cursor(v, 12, 95);
         // Six bytes with five columns left, 95 to 99, so the last one goes past the row's end.
         write_string(v, "Hi\x01\x1b\x07\n", 15, 4);
       }},
      {"a run of cells wraps onto the next row",
       [](VideoService& v) {
         set_cursor(v, 5, 97);
         // Columns 97 to 99 take three cells, and the other three go to columns 0 to 2 of row 6.
         write_cells(v, 6, '#', 10, 0);
       }},
      {"moves past the last column and row stop there",
       [](VideoService& v) {
         set_cursor(v, 200, 255);
         write_cell(v, 'Z', 7, 0);
         set_cursor(v, 2, 250);
         advance_cursor(v);
         write_cell(v, 'Y', 7, 0);
       }},
      {"teletype: text, backspace, carriage return, line feed keeping the column",
       [](VideoService& v) {
         set_cursor(v, 10, 20);
         // X replaces the c at column 22, Y lands in column 0, and Z in column 1 of row 11, as the
         // line feed keeps the column. The bell leaves no cell.
         for (char c : std::string("abc\bX\rY\nZ\a")) write_teletype(v, c, 0);
       }},
      {"teletype wraps at the row's end and scrolls at the bottom",
       [](VideoService& v) {
         set_cursor(v, 0, 0);
         write_string(v, "top row", 7, 0);
         set_cursor(v, 29, 98);
         // The text passes the bottom row three times, once by wrapping after q and twice by line
         // feeds, so "top row" scrolls away and s ends up in column 1.
         for (char c : std::string("pqr\n\ns")) write_teletype(v, c, 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new buffer for each case, so that none starts with the cells or cursor of the one before.
    HANDLE screen = make_screen_buffer();
    ASSERT_NE(screen, INVALID_HANDLE_VALUE);
    ConsoleVideo console(stdout, screen, true);
    MemoryScreen model(kRows, kColumns);
    c.steps(console);
    c.steps(model);
    expect_same_screen(screen, model);
    // The check above reads the console directly; this one goes through the service's own reading
    // of a cell.
    EXPECT_EQ(cell_at_cursor(console), cell_at_cursor(model));
  }
}

TEST_F(ConsoleVideoTest, CursorAndVideoStateReadBack) {
  ConsoleVideo console(stdout, screen_, false);
  struct Case {
    std::int16_t row, column;
    std::int16_t expected_row, expected_column;
  } cases[] = {{0, 0, 0, 0}, {29, 99, 29, 99}, {12, 71, 12, 71}, {31, 120, 29, 99}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column);
    set_cursor(console, c.row, c.column);
    std::int16_t row = -1, column = -1;
    get_cursor(console, row, column);
    EXPECT_EQ(row, c.expected_row);
    EXPECT_EQ(column, c.expected_column);
  }
  std::int16_t mode = -1, columns = -1, page = -1;
  get_video_mode(console, mode, columns, page);
  // Mode 3 is the BIOS's 80-column colour text mode, yet the column count must be the buffer's
  // real 100.
  EXPECT_EQ(mode, 3);
  EXPECT_EQ(columns, kColumns);
  EXPECT_EQ(page, 0);
}

TEST_F(ConsoleVideoTest, OtherPagesAreNotShown) {
  ConsoleVideo console(stdout, screen_, false);
  set_cursor(console, 4, 4);
  console.write_char_attribute(1, 'Q', 0x1F, 3);
  console.set_cursor_position(1, 9, 9);
  std::uint8_t row = 0xFF, column = 0xFF;
  console.read_cursor_position(1, row, column);
  // Not the 9, 9 just set: a page other than 0 reads back as 0, 0. The 0xFF start values show that
  // the call did fill both in.
  EXPECT_EQ(row, 0);
  EXPECT_EQ(column, 0);
  // The model gets only the move on page 0, so a Q or a cursor move that reached the shown screen
  // would differ from it.
  MemoryScreen model(kRows, kColumns);
  set_cursor(model, 4, 4);
  expect_same_screen(screen_, model);
}

}  // namespace
