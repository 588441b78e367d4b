// Tests of the column units: the column of a byte of a line in bytes, UTF-16 code units and
// display columns, over tabs, characters of each UTF-8 size and bytes that are not UTF-8.
#include "checks/column_units.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

TEST(ColumnUnits, CountsTheBytesBeforeAPositionInEachUnit) {
  struct Case {
    const char* what;
    std::string line;
    std::size_t position;
    std::int64_t byte, utf16, display;
  } cases[] = {
      {"ASCII alone", "JUMP X\n", 5, 6, 6, 6},
      {"the first byte", "JUMP X\n", 0, 1, 1, 1},
      {"a tab at the start goes to column 9", "\tJUMP X\n", 6, 7, 7, 14},
      {"a tab after three bytes still goes to 9", "abc\tX\n", 4, 5, 5, 9},
      {"a tab after eight bytes goes to 17", "abcdefgh\tX\n", 9, 10, 10, 17},
      {"two tabs", "\t\tX\n", 2, 3, 3, 17},
      {"a two-byte character", "JUMP \xC3\xA9 X\n", 8, 9, 8, 8},
      {"a three-byte character", "\xE2\x82\xAC X\n", 4, 5, 3, 3},
      {"a four-byte character is two UTF-16 units", "\xF0\x9F\x98\x80 X\n", 5, 6, 4, 3},
      {"a tab after a character counts it once", "\xC3\xA9\tX\n", 3, 4, 3, 9},
      {"a Latin-1 byte is not UTF-8: one column", "\xE9 X\n", 2, 3, 3, 3},
      {"a lone continuation byte", "\x80\x80 X\n", 3, 4, 4, 4},
      {"a truncated sequence counts each byte", "\xE2\x82 X\n", 3, 4, 4, 4},
      {"an overlong form counts each byte", "\xC0\xAF X\n", 3, 4, 4, 4},
      {"a surrogate counts each byte", "\xED\xA0\x80 X\n", 4, 5, 5, 5},
      {"beyond U+10FFFF counts each byte", "\xF4\x90\x80\x80 X\n", 5, 6, 6, 6},
      {"a carriage return counts as one", "A\rB X\n", 4, 5, 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (auto [unit, expected] : {std::pair{ColumnUnit::byte, c.byte},
                                  {ColumnUnit::utf16, c.utf16},
                                  {ColumnUnit::display, c.display}}) {
      LineColumns line{c.line};
      EXPECT_EQ(unit_column(line, c.position, unit), expected);
    }
  }
}

// A line's columns are counted on from the last position asked for, and again from the start
// when an earlier one is asked for: either way each is what a fresh count gives.
TEST(ColumnUnits, CountsOnFromTheLastPositionAskedFor) {
  const std::string text = "\tA \xC3\xA9\tB \xF0\x9F\x98\x80 C\t\xE9 D\n";
  const std::size_t positions[] = {1, 3, 6, 3, 8, 13, 0, 17, 17, 15};  // each a character's start
  for (ColumnUnit unit : {ColumnUnit::utf16, ColumnUnit::display}) {
    LineColumns line{text};
    for (std::size_t position : positions) {
      SCOPED_TRACE(position);
      LineColumns fresh{text};
      std::int64_t expected = unit_column(fresh, position, unit);
      EXPECT_EQ(unit_column(line, position, unit), expected);
    }
  }
  // Each position's column in display units, counted by hand.
  LineColumns line{text};
  std::vector<std::int64_t> columns;
  for (std::size_t position : {1, 3, 6, 8, 13, 15, 17}) {
    columns.push_back(unit_column(line, position, ColumnUnit::display));
  }
  EXPECT_EQ(columns, (std::vector<std::int64_t>{9, 11, 17, 19, 21, 25, 27}));
}

TEST(ColumnUnits, NamesTheUnitsOfTheOption) {
  EXPECT_EQ(column_unit_named("byte"), ColumnUnit::byte);
  EXPECT_EQ(column_unit_named("utf-16"), ColumnUnit::utf16);
  EXPECT_EQ(column_unit_named("display"), ColumnUnit::display);
  EXPECT_EQ(column_unit_named("utf16"), std::nullopt);
  EXPECT_EQ(column_unit_named("Byte"), std::nullopt);
  EXPECT_EQ(column_unit_named(""), std::nullopt);
}

}  // namespace
