// Tests of the text operations of the statement analysis: is_guarded, read_word and the
// white-space set.
#include "analysis/text_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <set>
#include <string>

namespace {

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

// The guard test looks closer only at bytes that begin a keyword; on texts made of keyword
// fragments it must give exactly what the definition gives: any keyword whose first occurrence
// lies below the limit.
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
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    int pieces = static_cast<int>(random() % 12);
    for (int i = 0; i < pieces; ++i) text += fragments[random() % std::size(fragments)];
    int limit = static_cast<int>(random() % (text.size() + 3)) - 1;
    SCOPED_TRACE("\"" + text + "\" limit " + std::to_string(limit));
    EXPECT_EQ(is_guarded(text.c_str(), limit), guarded_by_definition(text, limit));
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
