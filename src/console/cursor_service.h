// The console cursor service: cursor moves and cell writes on the active display page.
//
// Every operation but get_video_mode reads the active page at the time of the call and works on
// it. Of each number only the low byte reaches the video service. Colours are a foreground of
// 0 to 15 and a background of 0 to 7; a foreground above 15 asks for blinking.
#pragma once

#include <cstdint>

#include "console/video_service.h"

// The attribute byte: foreground in bits 0 to 3, background in bits 4 to 6, blinking in bit 7.
// A foreground above 15 sets the blink bit and keeps its own low four bits as the colour, so
// 16 + n blinks in colour n, as read_cell reports it back.
std::uint8_t cell_attribute(std::int16_t foreground, std::int16_t background);

// Writes the character `count` times from the cursor on with the colours; the cursor stays.
void write_cells(VideoService& video, std::int16_t count, std::int16_t character,
                 std::int16_t foreground, std::int16_t background);
// Writes the character `count` times from the cursor on, keeping each cell's attribute; the
// cursor stays.
void write_chars(VideoService& video, std::int16_t count, std::int16_t character);
// Teletype output of the character at the cursor, which moves on, wraps and scrolls.
void write_teletype(VideoService& video, std::int16_t character, std::int16_t colour);
// Writes one cell with the colours; the cursor stays.
void write_cell(VideoService& video, std::int16_t character, std::int16_t foreground,
                std::int16_t background);
// Writes one cell with the colours and moves the cursor one column to the right.
void put_cell(VideoService& video, std::int16_t character, std::int16_t foreground,
              std::int16_t background);
// Writes each byte of the zero-terminated `text` as one cell, control bytes included, moving
// one column to the right after each.
void write_string(VideoService& video, const char* text, std::int16_t foreground,
                  std::int16_t background);
// Moves the cursor to the row and column.
void set_cursor(VideoService& video, std::int16_t row, std::int16_t column);
// Moves the cursor one column to the right on the same row; it never wraps to the next row.
void advance_cursor(VideoService& video);
// Stores the cursor's row and column (each 0 to 255), row first.
void get_cursor(VideoService& video, std::int16_t& row, std::int16_t& column);
// Stores the video mode, the number of character columns and the active page.
void get_video_mode(VideoService& video, std::int16_t& mode, std::int16_t& columns,
                    std::int16_t& page);
// Stores the character at the cursor, its foreground (plus 16 when it blinks) and background;
// gives back 0.
std::int16_t read_cell(VideoService& video, std::int16_t& character, std::int16_t& foreground,
                       std::int16_t& background);
