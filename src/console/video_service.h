// The console's video hardware as the cursor service sees it: the PC BIOS video services it
// calls and the active display page byte, with a terminal and an in-memory implementation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>

// One BIOS video service per member, named by its function number. Rows and columns count from
// 0 at the top left. The services report no failure.
struct VideoService {
  virtual ~VideoService() = default;

  // The active display page: the byte at offset 62h of the BIOS data area.
  virtual std::uint8_t active_page() = 0;
  // 02h: moves the cursor of `page`.
  virtual void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) = 0;
  // 03h: the cursor of `page`.
  virtual void read_cursor_position(std::uint8_t page, std::uint8_t& row, std::uint8_t& column) = 0;
  // 08h: the character and attribute byte at the cursor of `page`.
  virtual void read_char_attribute(std::uint8_t page, std::uint8_t& character,
                                   std::uint8_t& attribute) = 0;
  // 09h: `count` copies of the character with the attribute from the cursor on; the cursor stays.
  virtual void write_char_attribute(std::uint8_t page, std::uint8_t character,
                                    std::uint8_t attribute, std::uint16_t count) = 0;
  // 0Ah: as 09h, keeping each cell's attribute.
  virtual void write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) = 0;
  // 0Eh: teletype output: bell, backspace, line feed and carriage return are obeyed, other
  // bytes are written; the cursor moves on, wraps at the end of the row and scrolls at the
  // bottom. `colour` counts in graphics modes only.
  virtual void write_teletype_char(std::uint8_t page, std::uint8_t character,
                                   std::uint8_t colour) = 0;
  // 0Fh: the video mode, the number of character columns and the active page.
  virtual void read_video_state(std::uint8_t& mode, std::uint8_t& columns, std::uint8_t& page) = 0;
};

// The terminal behind `out`, or empty when `out` is not the process's controlling terminal or
// the terminal's type (TERM) is unset, empty or "dumb": output then stays plain text.
std::unique_ptr<VideoService> open_terminal_video(std::FILE* out);
// True when `out` is a terminal that open_terminal_video gives no service for: the text shows
// there, but the cursor cannot be moved. False for a file or a pipe, and on Windows, whose
// console always gets its service.
bool is_terminal_without_cursor(std::FILE* out);
