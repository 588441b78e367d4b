// Tests of the text operations of the statement analysis: find_text, find_char, is_guarded,
// read_word and the white-space set.
#include "analysis/text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

TEST(TextSearch, FindText) {
  struct Row {
    const char* needle;
    const char* text;
    int expected;
  } rows[] = {
      {"AAB", "AAAB", 1},           // overlapping start: the second A begins the match
      {"ISSIP", "MISSISSIPPI", 4},  // a partial match at 1 must not skip the real one
      {"ABA", "ABABA", 0},          // leftmost of two overlapping matches
      {"CALL ", "XCALL Y", 1},
      {"CALL ", "CALL", -1},    // the needle would run past the end
      {"ABX", "XXAB", -1},      // a partial match at the very end
      {"ABCD", "ABC", -1},      // needle longer than the text
      {"CALL ", "call x", -1},  // no folding of letter case
      {"", "ABC", -1},          // an empty needle is never found
      {"", "", -1},
      {"A", "", -1},                    // nothing is found in an empty text
      {"ABC", "ABC", 0},                // the whole text
      {"C", "ABC", 2},                  // the last byte
      {"CALL ", "X CALL A CALL B", 2},  // the first of several
      {"\xA0", "A\xA0", 1},             // bytes above 127 are plain bytes
      {"MENU ", "MENU\n", -1},          // the trailing blank belongs to the needle
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("needle \"") + row.needle + "\" in \"" + row.text + "\"");
    EXPECT_EQ(find_text(row.needle, row.text), row.expected);
  }
}

TEST(TextSearch, FindChar) {
  struct Row {
    char byte;
    const char* text;
    int expected;
  } rows[] = {
      {'$', "", -1},      {'\0', "ABC", 3},  // the terminator is compared before the end is tested
      {'\0', "", 0},      {'$', "A$B$", 1},  // the first of two
      {'%', "ABC", -1},   {'%', "%", 0},    {'\xA0', "A\xA0", 1},  // a byte above 127
      {'$', "A\xA0$", 2},  // a byte above 127 is no terminator
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("byte ") + std::to_string(static_cast<unsigned char>(row.byte)) +
                 " in \"" + row.text + "\"");
    EXPECT_EQ(find_char(row.byte, row.text), row.expected);
  }
}

TEST(TextSearch, IsGuarded) {
  struct Row {
    const char* text;
    int limit;
    int expected;
  } rows[] = {
      {"ASK X CALL Y", 6, -1},    // "ASK " at 0, below the limit
      {"ASK X CALL Y", 1, -1},    // the smallest limit above the keyword's index
      {"ASK X CALL Y", 0, 0},     // a limit of 0 never guards
      {"ASK X CALL Y", -1, 0},    // nor one below 0
      {"X MENU Y", 2, 0},         // the keyword starts at the limit
      {"X MENU Y", 3, -1},        // just below
      {"X MENU Y", 200, -1},      // a limit far beyond the text
      {"X CALL Y MENU Z", 2, 0},  // the keyword stands beyond the limit
      {"MENUS CALL X", 6, 0},     // MENUS holds no "MENU "
      {"X MENU\n", 10, 0},        // nor does MENU and its line feed
      {"menu x", 10, 0},          // no folding of letter case
      {"MESSAGE HI", 5, -1},
      {"INPUT $A", 6, -1},
      {"WAIT CALL X", 5, -1},
      {"BEEP CALL X", 5, -1},
      {"RUN COMMAND X $A", 14, -1},  // the last keyword of the table
      {"RUN COMMAND X $A", 4, 0},
      {"RUNCOMMAND.BAT $F", 15, 0},  // "COMMAND" with no blank behind it
      {"X ASK Y MENU Z", 2, 0},      // each keyword's own first index is tested
      {"X ASK Y MENU Z", 3, -1},     // ASK, later in the table than MENU
      {"", 5, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\" limit " + std::to_string(row.limit));
    EXPECT_EQ(is_guarded(row.text, row.limit), row.expected);
  }
}

// The searches skip ahead to candidate bytes; on texts made of keyword fragments they must give
// exactly what the definitions give: the first full match, and for the guard test any keyword
// whose first occurrence lies below the limit.
int first_match_by_definition(const std::string& needle, const std::string& text) {
  if (needle.empty()) return -1;
  std::size_t at = text.find(needle);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int guarded_by_definition(const std::string& text, int limit) {
  for (const char* keyword : kGuardKeywords) {
    int at = first_match_by_definition(keyword, text);
    if (at != -1 && at < limit) return -1;
  }
  return 0;
}

TEST(TextSearch, SearchesAgreeWithTheirDefinitionsOnRandomTexts) {
  const char* fragments[] = {"MENU",  "MENU ",   "ASK ", "MESS", "MESSAGE ", "INPUT ", "WAIT",
                             "BEEP ", "COMMAND", " ",    "M",    "E",        "CALL ",  "\xA0"};
  const char* needles[] = {"CALL ", "JUMP ", "COMMAND", "MENU ", "MM", "E", "\xA0"};
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) text += fragments[random() % std::size(fragments)];
    int limit = static_cast<int>(random() % (text.size() + 3)) - 1;
    SCOPED_TRACE("\"" + text + "\" limit " + std::to_string(limit));
    EXPECT_EQ(is_guarded(text.c_str(), limit), guarded_by_definition(text, limit));
    for (const char* needle : needles) {
      EXPECT_EQ(find_text(needle, text.c_str()), first_match_by_definition(needle, text));
    }
  }
}

TEST(TextSearch, ReadWord) {
  struct Row {
    const char* text;
    const char* expected;  // null when there is no word
  } rows[] = {
      {"   ABC DEF", "ABC"},  // leading blanks are passed over
      {"ABC\n", "ABC"},       // the line feed is never part of a word
      {"ABC", "ABC"},         // the end of the text ends the word
      {"A\xA0"
       "B",
       "A"},  // byte 160 is white space
      {"\t\v\f\rX Y", "X"},
      {"\x89\x8A\x8B\x8C\x8DX", "X"},  // 137 to 141 are white space
      {"\x8E"
       "X",
       "\x8E"
       "X"},  // 142 is not
      {"A\x01"
       "B",
       "A\x01"
       "B"},                      // nor are other control bytes
      {"$A,B(C)\tD", "$A,B(C)"},  // punctuation belongs to the word
      {"   \n", nullptr},         // only white space: no word
      {"\xA0\xA0", nullptr},
      {"", nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string("\"") + row.text + "\"");
    char buffer[255];
    std::memset(buffer, 'Q', sizeof buffer);
    bool found = read_word(row.text, buffer);
    if (row.expected == nullptr) {
      EXPECT_FALSE(found);
      char untouched[255];
      std::memset(untouched, 'Q', sizeof untouched);
      EXPECT_EQ(std::memcmp(buffer, untouched, sizeof buffer), 0) << "the buffer was written";
    } else {
      EXPECT_TRUE(found);
      EXPECT_STREQ(buffer, row.expected);
    }
  }
}

TEST(TextSearch, ReadWordFillsTheWholeBufferWithTheLongestWord) {
  std::string text(254, 'W');
  char buffer[255];
  ASSERT_TRUE(read_word(text.c_str(), buffer));
  EXPECT_EQ(std::string(buffer), text);
}

TEST(TextSearch, WhiteSpaceSet) {
  const std::set<int> white = {9, 10, 11, 12, 13, 32, 137, 138, 139, 140, 141, 160};
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    EXPECT_EQ(is_white_space(static_cast<unsigned char>(byte)), white.count(byte) == 1);
  }
}

}  // namespace
