// Console cursor service.
#include "console/cursor_service.h"

namespace {

// Narrows 16-bit arguments to bytes for a VideoService and widens the bytes that come back. Except
// in the video state query, an operation first asks for the active page and hands that same page
// to the call that follows. Nothing is kept between calls: the cursor lives in the service, so
// moving on means reading its position and setting it again.
constexpr std::uint8_t kBlinkBit = 0x80;
constexpr int kLastColumn = 255;  // the video service counts columns in one byte

// The result wraps rather than clamps: 321 gives 65, 256 gives 0 and -1 gives 255.
std::uint8_t low_byte(std::int16_t number) { return static_cast<std::uint8_t>(number & 0xFF); }

// The cursor moves one column right on `page`; at the byte's end it stays rather than wrap.
void advance_on(VideoService& video, std::uint8_t page) {
  std::uint8_t row = 0;
  std::uint8_t column = 0;
  video.read_cursor_position(page, row, column);
  if (column < kLastColumn) ++column;
  video.set_cursor_position(page, row, column);
}

}  // namespace

std::uint8_t cell_attribute(std::int16_t foreground, std::int16_t background) {
  std::uint8_t fore = low_byte(foreground);
  std::uint8_t back = low_byte(background);
  // The background mask keeps bit 3 from landing on the blink bit: background 9 is stored as 1.
  std::uint8_t attribute = static_cast<std::uint8_t>((fore & 0x0F) | ((back & 0x07) << 4));
  // Tested on the narrowed byte, so 256 does not blink while -1, narrowed to 255, does. Foreground
  // 20 on background 1 gives 0x04 | 0x10 | 0x80 = 0x94.
  if (fore > 15) attribute |= kBlinkBit;
  return attribute;
}

void write_cells(VideoService& video, std::int16_t count, std::int16_t character,
                 std::int16_t foreground, std::int16_t background) {
  std::uint8_t page = video.active_page();
  // A count of 300 arrives as 44, and 256 arrives as 0.
  video.write_char_attribute(page, low_byte(character), cell_attribute(foreground, background),
                             low_byte(count));
}

void write_chars(VideoService& video, std::int16_t count, std::int16_t character) {
  std::uint8_t page = video.active_page();
  video.write_char(page, low_byte(character), low_byte(count));
}

void write_teletype(VideoService& video, std::int16_t character, std::int16_t colour) {
  std::uint8_t page = video.active_page();
  video.write_teletype_char(page, low_byte(character), low_byte(colour));
}

void write_cell(VideoService& video, std::int16_t character, std::int16_t foreground,
                std::int16_t background) {
  write_cells(video, 1, character, foreground, background);
}

void put_cell(VideoService& video, std::int16_t character, std::int16_t foreground,
              std::int16_t background) {
  std::uint8_t page = video.active_page();
  video.write_char_attribute(page, low_byte(character), cell_attribute(foreground, background), 1);
  advance_on(video, page);
}

// `text` must not be null. Once the column can advance no further, each later byte overwrites the
// same last cell.
void write_string(VideoService& video, const char* text, std::int16_t foreground,
                  std::int16_t background) {
  std::uint8_t page = video.active_page();
  std::uint8_t attribute = cell_attribute(foreground, background);
  for (const char* at = text; *at != '\0'; ++at) {
    video.write_char_attribute(page, static_cast<std::uint8_t>(*at), attribute, 1);
    advance_on(video, page);
  }
}

void set_cursor(VideoService& video, std::int16_t row, std::int16_t column) {
  std::uint8_t page = video.active_page();
  video.set_cursor_position(page, low_byte(row), low_byte(column));
}

void advance_cursor(VideoService& video) { advance_on(video, video.active_page()); }

void get_cursor(VideoService& video, std::int16_t& row, std::int16_t& column) {
  std::uint8_t page = video.active_page();
  std::uint8_t cursor_row = 0;
  std::uint8_t cursor_column = 0;
  video.read_cursor_position(page, cursor_row, cursor_column);
  row = cursor_row;
  column = cursor_column;
}

void get_video_mode(VideoService& video, std::int16_t& mode, std::int16_t& columns,
                    std::int16_t& page) {
  std::uint8_t video_mode = 0;
  std::uint8_t width = 0;
  std::uint8_t shown_page = 0;
  video.read_video_state(video_mode, width, shown_page);
  mode = video_mode;
  columns = width;
  page = shown_page;
}

std::int16_t read_cell(VideoService& video, std::int16_t& character, std::int16_t& foreground,
                       std::int16_t& background) {
  std::uint8_t page = video.active_page();
  std::uint8_t cell_character = 0;
  std::uint8_t attribute = 0;
  video.read_char_attribute(page, cell_character, attribute);
  character = cell_character;
  // Undoes cell_attribute: 0x94 gives 4 + 16 = 20 here and background 1 below, where the mask
  // drops the blink bit. Foregrounds from 32 up do not survive the round trip: 36 comes back as
  // 20.
  foreground = static_cast<std::int16_t>((attribute & 0x0F) + ((attribute & kBlinkBit) ? 16 : 0));
  background = static_cast<std::int16_t>((attribute >> 4) & 0x07);
  return 0;
}
