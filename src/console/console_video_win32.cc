// Console video services on the Win32 Console API.
#include "console/console_video.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace {

constexpr std::uint8_t kTextMode = 3;  // 80-column colour text
constexpr int kLargestPosition = 255;  // rows and columns travel in one byte
constexpr int kUsualColumns = 80;      // when the console cannot be asked

// Where the console's window stands in its screen buffer, and the cursor.
struct Screen {
  bool known = false;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  int top() const { return info.srWindow.Top; }
  int left() const { return info.srWindow.Left; }
  int rows() const { return info.srWindow.Bottom - info.srWindow.Top + 1; }
  int columns() const { return info.srWindow.Right - info.srWindow.Left + 1; }
  int cursor_row() const { return info.dwCursorPosition.Y - top(); }
  int cursor_column() const { return info.dwCursorPosition.X - left(); }
};

Screen read_screen(ConsoleVideo& video) {
  std::fflush(video.out);
  Screen screen;
  screen.known = GetConsoleScreenBufferInfo(video.screen, &screen.info) != 0;
  return screen;
}

std::uint8_t one_byte(int number) {
  return static_cast<std::uint8_t>(std::clamp(number, 0, kLargestPosition));
}

// Moves the cursor to `row` and `column` of the window, stopping at its last row and column.
void move_cursor(ConsoleVideo& video, const Screen& screen, int row, int column) {
  row = std::clamp(row, 0, screen.rows() - 1);
  column = std::clamp(column, 0, screen.columns() - 1);
  COORD at{static_cast<SHORT>(screen.left() + column), static_cast<SHORT>(screen.top() + row)};
  SetConsoleCursorPosition(video.screen, at);
}

// The window's rows move up by one and its last row is cleared, as at the bottom of a screen:
// the rows below the first go one up, and the row they leave is filled with blanks.
void scroll_window_up(ConsoleVideo& video, const Screen& screen) {
  SMALL_RECT window = screen.info.srWindow;
  SMALL_RECT below_first = window;
  below_first.Top = static_cast<SHORT>(window.Top + 1);
  CHAR_INFO blank{};
  blank.Char.AsciiChar = ' ';
  blank.Attributes = screen.info.wAttributes;
  if (below_first.Top <= below_first.Bottom) {
    ScrollConsoleScreenBufferA(video.screen, &below_first, &window, COORD{window.Left, window.Top},
                               &blank);
    return;
  }
  DWORD written = 0;  // a window of one row: that row is cleared
  COORD first{window.Left, window.Top};
  FillConsoleOutputCharacterA(video.screen, ' ', static_cast<DWORD>(screen.columns()), first,
                              &written);
  FillConsoleOutputAttribute(video.screen, screen.info.wAttributes,
                             static_cast<DWORD>(screen.columns()), first, &written);
}

// The cursor one row down, at `column`, scrolling the window at its last row.
void line_feed(ConsoleVideo& video, const Screen& screen, int column) {
  int row = screen.cursor_row();
  if (row + 1 < screen.rows()) {
    move_cursor(video, screen, row + 1, column);
    return;
  }
  scroll_window_up(video, screen);
  move_cursor(video, screen, row, column);
}

}  // namespace

ConsoleVideo::ConsoleVideo(std::FILE* output, void* screen_handle, bool owns)
    : out(output), screen(screen_handle), owns_screen(owns) {}

ConsoleVideo::~ConsoleVideo() {
  if (owns_screen) CloseHandle(screen);
}

std::uint8_t ConsoleVideo::active_page() { return 0; }

void ConsoleVideo::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  if (page != 0) return;
  Screen screen_now = read_screen(*this);
  if (screen_now.known) move_cursor(*this, screen_now, row, column);
}

void ConsoleVideo::read_cursor_position(std::uint8_t page, std::uint8_t& row,
                                        std::uint8_t& column) {
  row = 0;
  column = 0;
  if (page != 0) return;
  Screen screen_now = read_screen(*this);
  if (!screen_now.known) return;
  row = one_byte(screen_now.cursor_row());
  column = one_byte(screen_now.cursor_column());
}

void ConsoleVideo::read_char_attribute(std::uint8_t page, std::uint8_t& character,
                                       std::uint8_t& attribute) {
  character = 0;
  attribute = 0;
  if (page != 0) return;
  Screen screen_now = read_screen(*this);
  if (!screen_now.known) return;
  char cell = 0;
  WORD colours = 0;
  DWORD count = 0;
  ReadConsoleOutputCharacterA(screen, &cell, 1, screen_now.info.dwCursorPosition, &count);
  ReadConsoleOutputAttribute(screen, &colours, 1, screen_now.info.dwCursorPosition, &count);
  character = static_cast<std::uint8_t>(cell);
  attribute = static_cast<std::uint8_t>(colours & 0xFF);  // the grid and reverse bits are not ours
}

void ConsoleVideo::write_char_attribute(std::uint8_t page, std::uint8_t character,
                                        std::uint8_t attribute, std::uint16_t count) {
  if (page != 0 || count == 0) return;
  Screen screen_now = read_screen(*this);
  if (!screen_now.known) return;
  DWORD written = 0;
  FillConsoleOutputCharacterA(screen, static_cast<CHAR>(character), count,
                              screen_now.info.dwCursorPosition, &written);
  FillConsoleOutputAttribute(screen, attribute, count, screen_now.info.dwCursorPosition, &written);
}

void ConsoleVideo::write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) {
  if (page != 0 || count == 0) return;
  Screen screen_now = read_screen(*this);
  if (!screen_now.known) return;
  DWORD written = 0;
  FillConsoleOutputCharacterA(screen, static_cast<CHAR>(character), count,
                              screen_now.info.dwCursorPosition, &written);
}

void ConsoleVideo::write_teletype_char(std::uint8_t page, std::uint8_t character,
                                       std::uint8_t /*colour*/) {
  if (page != 0) return;
  Screen screen_now = read_screen(*this);
  if (!screen_now.known) return;
  int row = screen_now.cursor_row();
  int column = screen_now.cursor_column();
  DWORD written = 0;
  switch (character) {
    case '\a':
      WriteConsoleA(screen, "\a", 1, &written, nullptr);
      return;
    case '\b':
      if (column > 0) move_cursor(*this, screen_now, row, column - 1);
      return;
    case '\r':
      move_cursor(*this, screen_now, row, 0);
      return;
    case '\n':
      line_feed(*this, screen_now, column);
      return;
    default:
      break;
  }
  // Any other byte is a glyph, control bytes too, as the BIOS shows them.
  CHAR glyph = static_cast<CHAR>(character);
  WriteConsoleOutputCharacterA(screen, &glyph, 1, screen_now.info.dwCursorPosition, &written);
  if (column + 1 < screen_now.columns()) {
    move_cursor(*this, screen_now, row, column + 1);
    return;
  }
  line_feed(*this, screen_now, 0);
}

void ConsoleVideo::read_video_state(std::uint8_t& mode, std::uint8_t& columns, std::uint8_t& page) {
  Screen screen_now = read_screen(*this);
  mode = kTextMode;
  columns = screen_now.known ? one_byte(screen_now.columns()) : kUsualColumns;
  page = 0;
}

std::unique_ptr<VideoService> open_terminal_video(std::FILE* out) {
  // Only a console shows cursor moves; a file or a pipe keeps plain text.
  HANDLE shown = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(out)));
  DWORD mode = 0;
  if (shown == INVALID_HANDLE_VALUE || GetConsoleMode(shown, &mode) == 0) return nullptr;
  // The cells are read back as well as written, which the output handle may not allow.
  HANDLE screen =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<ConsoleVideo>(out, screen, true);
}

// A console always gets its service above; anything else is a file or a pipe (mintty's too),
// whose text stays as a file gets it.
bool is_terminal_without_cursor(std::FILE* /*out*/) { return false; }
