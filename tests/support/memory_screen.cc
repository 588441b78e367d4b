// In-memory screen.
#include "support/memory_screen.h"

#include <algorithm>

namespace {

// Serves the video calls from pages of cells held in memory. Each service first runs
// show_printed_text, which feeds the unread bytes of the console stream through teletype onto the
// active page, so a call sees the cells and cursor as the earlier printing left them. The page
// number then goes through page_of, and a null answer makes the service do nothing or report
// zeros. The constructor, set_cursor_position and teletype keep the cursor within the page, which
// lets cell_at index without a check.
constexpr std::uint8_t kBell = 7;
constexpr std::uint8_t kBackspace = 8;
constexpr std::uint8_t kLineFeed = 10;
constexpr std::uint8_t kCarriageReturn = 13;

// Null stands for a page number past the array; callers must test for it before touching cells or
// cursor.
ScreenPage* page_of(MemoryScreen& screen, std::uint8_t page) {
  return page < screen.pages.size() ? &screen.pages[page] : nullptr;
}

// Cells lie row by row: with 80 columns, row 2 and column 5 give cell 165. Nothing is checked
// here, so row and column must already be inside the page.
ScreenCell& cell_at(MemoryScreen& screen, ScreenPage& page, int row, int column) {
  return page.cells[static_cast<std::size_t>(row * screen.columns + column)];
}

// Calls `write` for `count` cells from the cursor on, row after row, up to the page's end.
template <typename Write>
void for_cells_from_cursor(MemoryScreen& screen, ScreenPage& page, std::uint16_t count,
                           Write write) {
  std::size_t first =
      static_cast<std::size_t>(page.cursor_row * screen.columns + page.cursor_column);
  // A count that reaches past the page is cut off, not wrapped or scrolled. On 4 rows of 20 with
  // the cursor at row 3, column 18, `first` is 78, so a count of 10 writes cells 78 and 79. The
  // cursor stays where it was.
  std::size_t end = std::min(page.cells.size(), first + count);
  for (std::size_t at = first; at < end; ++at) write(page.cells[at]);
}

void scroll_up(MemoryScreen& screen, ScreenPage& page) {
  auto row_size = static_cast<std::ptrdiff_t>(screen.columns);
  // The target starts before the source, so this overlapping copy is well defined. On a page of
  // one row it copies nothing, and the fill below clears that row.
  std::copy(page.cells.begin() + row_size, page.cells.end(), page.cells.begin());
  std::fill(page.cells.end() - row_size, page.cells.end(), ScreenCell{});
}

// Keeps the column; a caller that wants the first column sends a carriage return as well.
void line_feed(MemoryScreen& screen, ScreenPage& page) {
  if (page.cursor_row + 1 < screen.rows) {
    ++page.cursor_row;
  } else {
    scroll_up(screen, page);
  }
}

void teletype(MemoryScreen& screen, ScreenPage& page, std::uint8_t character) {
  switch (character) {
    case kBell:
      return;
    case kBackspace:
      // Backspace only moves the cursor: the character there stays until it is overwritten, and
      // column 0 is a stop.
      if (page.cursor_column > 0) --page.cursor_column;
      return;
    case kLineFeed:
      line_feed(screen, page);
      return;
    case kCarriageReturn:
      page.cursor_column = 0;
      return;
    default:
      break;
  }
  // Text mode keeps the cell's attribute.
  cell_at(screen, page, page.cursor_row, page.cursor_column).character = character;
  // The wrap happens right after the last column is written, not before the next character, so the
  // cursor never rests outside the row. In the bottom row this scrolls the page at once.
  if (page.cursor_column + 1 < screen.columns) {
    ++page.cursor_column;
    return;
  }
  page.cursor_column = 0;
  line_feed(screen, page);
}

}  // namespace

// The limit of 255 lets the last row and column fit the one-byte cursor fields, and the column
// count fit the byte that read_video_state returns. The lower limit of 1 leaves every page at
// least one cell for the cursor.
MemoryScreen::MemoryScreen(int screen_rows, int screen_columns)
    : rows(std::clamp(screen_rows, 1, 255)), columns(std::clamp(screen_columns, 1, 255)) {
  for (ScreenPage& page : pages) page.cells.resize(static_cast<std::size_t>(rows * columns));
}

std::uint8_t MemoryScreen::active_page() {
  show_printed_text(*this);
  return active_page_byte;
}

void MemoryScreen::set_cursor_position(std::uint8_t page, std::uint8_t row, std::uint8_t column) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  if (shown == nullptr) return;
  // A row past the end becomes the last one: 30 on a page of 25 rows gives 24.
  shown->cursor_row = static_cast<std::uint8_t>(std::min<int>(row, rows - 1));
  shown->cursor_column = static_cast<std::uint8_t>(std::min<int>(column, columns - 1));
}

void MemoryScreen::read_cursor_position(std::uint8_t page, std::uint8_t& row,
                                        std::uint8_t& column) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  row = shown != nullptr ? shown->cursor_row : 0;
  column = shown != nullptr ? shown->cursor_column : 0;
}

void MemoryScreen::read_char_attribute(std::uint8_t page, std::uint8_t& character,
                                       std::uint8_t& attribute) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  if (shown == nullptr) {
    character = 0;
    attribute = 0;
    return;
  }
  const ScreenCell& cell = cell_at(*this, *shown, shown->cursor_row, shown->cursor_column);
  character = cell.character;
  attribute = cell.attribute;
}

void MemoryScreen::write_char_attribute(std::uint8_t page, std::uint8_t character,
                                        std::uint8_t attribute, std::uint16_t count) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  if (shown == nullptr) return;
  for_cells_from_cursor(*this, *shown, count, [&](ScreenCell& cell) {
    cell.character = character;
    cell.attribute = attribute;
  });
}

void MemoryScreen::write_char(std::uint8_t page, std::uint8_t character, std::uint16_t count) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  if (shown == nullptr) return;
  // Leaves each cell's attribute alone, unlike write_char_attribute.
  for_cells_from_cursor(*this, *shown, count,
                        [&](ScreenCell& cell) { cell.character = character; });
}

// The colour is ignored, and a line feed sent here keeps the column, unlike one printed on the
// console.
void MemoryScreen::write_teletype_char(std::uint8_t page, std::uint8_t character,
                                       std::uint8_t /*colour*/) {
  show_printed_text(*this);
  ScreenPage* shown = page_of(*this, page);
  if (shown != nullptr) teletype(*this, *shown, character);
}

void MemoryScreen::read_video_state(std::uint8_t& mode, std::uint8_t& screen_columns,
                                    std::uint8_t& page) {
  show_printed_text(*this);
  mode = video_mode;
  screen_columns = static_cast<std::uint8_t>(columns);
  page = active_page_byte;
}

void show_printed_text(MemoryScreen& screen) {
  if (screen.console == nullptr) return;
  // The printing goes on where it stood, so the stream's position is put back afterwards.
  std::fpos_t printing_at{};
  // The flush brings buffered output into the file before it is read back. On failure
  // console_shown is unchanged, so a later call can still show these bytes.
  if (std::fflush(screen.console) != 0 || std::fgetpos(screen.console, &printing_at) != 0) return;
  ScreenPage* shown = page_of(screen, screen.active_page_byte);
  char buffer[4096];
  // Starting at the count of bytes already shown is what keeps text from appearing twice.
  std::fseek(screen.console, screen.console_shown, SEEK_SET);
  for (;;) {
    std::size_t got = std::fread(buffer, 1, sizeof buffer, screen.console);
    if (got == 0) break;
    screen.console_shown += static_cast<long>(got);
    // The bytes are counted before this test, so text printed while the active page is out of
    // range is dropped, not held for a later page.
    if (shown == nullptr) continue;
    for (std::size_t i = 0; i < got; ++i) {
      auto byte = static_cast<std::uint8_t>(buffer[i]);
      if (byte == kLineFeed) teletype(screen, *shown, kCarriageReturn);
      teletype(screen, *shown, byte);
    }
  }
  // Besides restoring the place, this repositioning is what C requires between reading a stream
  // and writing to it again.
  std::fsetpos(screen.console, &printing_at);
}

// Reads the cells as they stand, without fetching printed text first, and expects indexes in
// range.
ScreenCell screen_cell(const MemoryScreen& screen, int page, int row, int column) {
  return screen.pages[static_cast<std::size_t>(page)]
      .cells[static_cast<std::size_t>(row * screen.columns + column)];
}

std::string screen_row(const MemoryScreen& screen, int page, int row) {
  std::string text;
  for (int column = 0; column < screen.columns; ++column) {
    text += static_cast<char>(screen_cell(screen, page, row, column).character);
  }
  // For a row of blanks the search gives npos, and npos + 1 is 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}
