// What the progress line's tests share: the figures a run shows, project files that give them,
// a screen with its console, a recording terminal and clocks that tests move.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/memory_screen.h"
#include "console/video_service.h"
#include "support/streams.h"
#include "support/temp_dir.h"

inline const std::string kLabels =
    "\nWorking: Line #...        Symbols Found...         Symbol Space Used...";

// `value` in decimal.
std::string number(std::int64_t value);

// What the progress row shows on a wide screen: each number written over the blanks behind
// its label, from columns 18, 42 and 71.
std::string progress_row(std::int64_t lines, std::int64_t symbols, std::int64_t space);

// The symbol table's figures after the first `count` lines, as the run's own analysis finds
// them.
struct Figures {
  std::int64_t symbol_count;
  std::int64_t symbol_space;
};
Figures figures_after(const std::vector<std::string>& lines, std::size_t count);

// A project file of `count` lines with names of every kind, new ones on lines 32 and 64.
std::vector<std::string> project_lines(int count);

// The lines one after the other.
std::string joined(const std::vector<std::string>& lines);

// A screen whose printed text comes from a file of its own, as the console would show it.
struct ScreenWithConsole {
  ScreenWithConsole(int rows, int columns) : console(scratch_stream()), screen(rows, columns) {
    screen.console = console.get();
  }
  std::string row(int row) {
    show_printed_text(screen);
    return screen_row(screen, 0, row);
  }
  File console;
  MemoryScreen screen;
};

// Passes every service to the screen and keeps the progress row as it stands whenever the
// cursor goes to the first number, that is as the previous refresh left it.
struct RefreshRecorder final : VideoService {
  explicit RefreshRecorder(MemoryScreen& shown) : screen(shown) {}
  MemoryScreen& screen;
  std::vector<std::string> rows_before_refresh;

  std::uint8_t active_page() override { return screen.active_page(); }
  void set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) override {
    show_printed_text(screen);
    if (column == 18) rows_before_refresh.push_back(screen_row(screen, page, row));
    screen.set_cursor_position(page, row, column);
  }
  void read_cursor_position(std::uint8_t page, std::uint8_t& row, std::uint8_t& column) override {
    screen.read_cursor_position(page, row, column);
  }
  void read_char_attribute(std::uint8_t page, std::uint8_t& character,
                           std::uint8_t& attribute) override {
    screen.read_char_attribute(page, character, attribute);
  }
  void write_char_attribute(std::uint8_t page, std::uint8_t character, std::uint8_t attribute,
                            std::uint16_t count) override {
    screen.write_char_attribute(page, character, attribute, count);
  }
  void write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) override {
    screen.write_char(page, character, count);
  }
  void write_teletype_char(std::uint8_t page, std::uint8_t character,
                           std::uint8_t colour) override {
    screen.write_teletype_char(page, character, colour);
  }
  void read_video_state(std::uint8_t& mode, std::uint8_t& columns, std::uint8_t& page) override {
    screen.read_video_state(mode, columns, page);
  }
};

// A clock that stands still until a test moves it.
inline std::chrono::steady_clock::time_point test_now;
inline std::chrono::steady_clock::time_point read_test_clock() { return test_now; }

// A clock that moves on by more than the redraw interval at every reading, so that every
// refresh is drawn.
std::chrono::steady_clock::time_point read_slow_clock();
