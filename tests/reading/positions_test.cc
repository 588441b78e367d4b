// Tests of the position mapping: line ends as the protocol has them, characters in UTF-16 code
// units or UTF-8 bytes, and bytes that are not UTF-8 one unit each.
#include "reading/positions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(Positions, LinesEndAtLineFeedCarriageReturnOrBoth) {
  struct Case {
    const char* text;
    std::vector<std::uint32_t> starts;
  } cases[] = {
      {"", {0}},
      {"A", {0}},
      {"A\n", {0, 2}},
      {"A\r\nB", {0, 3}},
      {"A\rB", {0, 2}},
      {"A\r\rB", {0, 2, 3}},
      {"A\n\rB", {0, 2, 3}},  // a line feed, then a lone carriage return
      {"\r\n\r\n", {0, 2, 4}},
      {"A\r", {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(index_lines(c.text).starts, c.starts);
  }
}

TEST(Positions, CountCharactersInTheAgreedUnits) {
  // é is two bytes, € three, 😀 four (a surrogate pair in UTF-16); \xFF and a cut-short \xE2\x82
  // are no UTF-8, and count one unit a byte.
  const std::string text =
      "A\xC3\xA9"
      "B\n\xE2\x82\xAC\xF0\x9F\x98\x80X\r\n\xFF\xE2\x82Y";
  LineIndex lines = index_lines(text);
  struct Case {
    std::size_t offset;
    Position utf16;
    Position utf8;
  } cases[] = {
      {0, {0, 0}, {0, 0}},  {1, {0, 1}, {0, 1}},  {3, {0, 2}, {0, 3}},  {4, {0, 3}, {0, 4}},
      {5, {1, 0}, {1, 0}},  {8, {1, 1}, {1, 3}},  {12, {1, 3}, {1, 7}}, {13, {1, 4}, {1, 8}},
      {16, {2, 1}, {2, 1}}, {17, {2, 2}, {2, 2}}, {18, {2, 3}, {2, 3}}, {19, {2, 4}, {2, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    EXPECT_EQ(position_at(text, lines, c.offset, PositionEncoding::utf16), c.utf16);
    EXPECT_EQ(position_at(text, lines, c.offset, PositionEncoding::utf8), c.utf8);
    EXPECT_EQ(offset_at(text, lines, c.utf16, PositionEncoding::utf16), c.offset);
    EXPECT_EQ(offset_at(text, lines, c.utf8, PositionEncoding::utf8), c.offset);
  }
}

TEST(Positions, OutOfTheLineOrTheTextIsTheNearestEnd) {
  const std::string text =
      "AB\r\nC\xF0\x9F\x98\x80"
      "D";
  LineIndex lines = index_lines(text);
  struct Case {
    Position position;
    std::size_t offset;
  } cases[] = {
      {{0, 99}, 2},  // past the end of the line: before its line end
      {{1, 2}, 5},   // inside a surrogate pair: the start of its character
      {{1, 3}, 9},  {{7, 0}, text.size()}, {{-1, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position.line) + ":" + std::to_string(c.position.character));
    EXPECT_EQ(offset_at(text, lines, c.position, PositionEncoding::utf16), c.offset);
  }
  // An offset inside a character counts it whole, so a range ending there covers it.
  EXPECT_EQ(position_at(text, lines, 6, PositionEncoding::utf16), (Position{1, 3}));
}

TEST(Positions, OverlongAndSurrogateBytesAreNoCharacters) {
  struct Case {
    const char* text;
    std::int64_t units;
  } cases[] = {
      {"\xC0\x80", 2},          // an overlong zero
      {"\xE0\x80\x80", 3},      // overlong
      {"\xED\xA0\x80", 3},      // a surrogate written in UTF-8
      {"\xF4\x90\x80\x80", 4},  // beyond U+10FFFF
      {"\xF0\x9F\x98", 3},      // cut short
      {"\xC3\xA9", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    LineIndex lines = index_lines(text);
    EXPECT_EQ(position_at(text, lines, text.size(), PositionEncoding::utf16).character, c.units);
  }
}

}  // namespace
