// An in-memory text screen behind the video services: pages of character cells with their
// attributes and a cursor each. Tests put it where the terminal would be.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "console/video_service.h"

struct ScreenCell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;  // light grey on black, as a cleared text screen
};

struct ScreenPage {
  std::vector<ScreenCell> cells;  // rows * columns, row by row
  std::uint8_t cursor_row = 0;
  std::uint8_t cursor_column = 0;
};

// A colour text mode of `rows` by `columns` (each 1 to 255) with eight pages. The cursor is
// kept inside the page: a move past the last row or column stops at it, as on a terminal.
// Services for a page beyond the eighth do nothing and read zeros.
struct MemoryScreen final : VideoService {
  MemoryScreen(int rows, int columns);

  int rows;
  int columns;
  std::uint8_t video_mode = 3;
  std::uint8_t active_page_byte = 0;
  std::array<ScreenPage, 8> pages;
  // When set, what is printed on this stream (a seekable file) appears at the cursor of the
  // active page before each service call, as a terminal shows printed text: a line feed also
  // returns to the first column.
  std::FILE* console = nullptr;
  long console_shown = 0;  // bytes of `console` already on the screen

  std::uint8_t active_page() override;
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) override;
  void read_cursor_position(std::uint8_t page, std::uint8_t& row, std::uint8_t& column) override;
  void read_char_attribute(std::uint8_t page, std::uint8_t& character,
                           std::uint8_t& attribute) override;
  void write_char_attribute(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                            std::uint16_t count) override;
  void write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) override;
  void write_teletype_char(std::uint8_t page, std::uint8_t character, std::uint8_t colour) override;
  void read_video_state(std::uint8_t& mode, std::uint8_t& columns, std::uint8_t& page) override;
};

// Puts what was printed on `screen.console` since the last call on the screen.
void show_printed_text(MemoryScreen& screen);
// The cell at `row` and `column` of `page`.
ScreenCell screen_cell(const MemoryScreen& screen, int page, int row, int column);
// The characters of `row` on `page` without the blanks at its end.
std::string screen_row(const MemoryScreen& screen, int page, int row);
