// The video services on a Windows console screen buffer through the Console API, which maps one
// to one onto the BIOS services: cells are written and read in place, the cursor is moved and
// read back, and the teletype writes at the cursor.
#pragma once

#include <cstdint>
#include <cstdio>

#include "console/video_service.h"

// The console shows one page, page 0; services for other pages do nothing and read zeros. Rows
// and columns count from the top left of the console's window, and a move past its last row or
// column stops there. Printed text on `out` is flushed before each service, so that the screen
// the service sees is the one the user sees.
struct ConsoleVideo final : VideoService {
  // Works on the screen buffer `screen` (a console output handle opened for reading and
  // writing), which it closes when it goes when `owns_screen` is set.
  ConsoleVideo(std::FILE* out, void* screen, bool owns_screen);
  ~ConsoleVideo() override;
  ConsoleVideo(const ConsoleVideo&) = delete;
  ConsoleVideo& operator=(const ConsoleVideo&) = delete;

  std::FILE* out;
  void* screen;
  bool owns_screen;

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
