// The video services on a VT100-compatible terminal: escape sequences on the program's output
// stream, and the cursor position read back from the terminal with a device status report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "console/video_service.h"

// A terminal shows one page, page 0; services for other pages do nothing and read zeros. The
// terminal cannot show a byte of its own as a glyph, so control bytes that are to be written as
// characters appear as "?". Its cells cannot be read back: 08h reads a blank in light grey.
struct TerminalVideo final : VideoService {
  // Writes through `out`, so escape sequences and the program's text reach the terminal in the
  // order printed; asks for the cursor position on `tty_fd`, which it closes when it goes.
  TerminalVideo(std::FILE* out, int tty_fd);
  ~TerminalVideo() override;
  TerminalVideo(const TerminalVideo&) = delete;
  TerminalVideo& operator=(const TerminalVideo&) = delete;

  std::FILE* out;
  int tty_fd;
  int answer_timeout_ms = 500;  // how long to wait for the terminal to report its cursor
  // Set once the terminal has failed to report its cursor: the cursor then reads as row 0,
  // column 0 and every move stays on the current row, counted from its first column.
  bool cursor_unknown = false;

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

// Finds the cursor position report "ESC [ row ; column R" (counted from 1) in `text`, which
// may hold other bytes around it. Stores the position counted from 0 and returns true when a
// complete report is there.
bool parse_cursor_report(const char* text, std::size_t size, int& row, int& column);

// The select-graphic-rendition sequence for an attribute byte, written into `sequence` (at
// least 32 bytes) and zero-terminated.
void attribute_sequence(std::uint8_t attribute, char* sequence, std::size_t size);
