// Tests of the tags file's text: its header, its sorting and what it leaves out.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "checks/tags.h"
#include "support/tags_header.h"

namespace {

TEST(Tags, DeclarationsSortedByNameThenFileAndLine) {
  StatementLog first;
  log_statement(first, StatementKeyword::procedure, "MAIN", 10, 1);
  log_statement(first, StatementKeyword::jump, "AB", 5, 2);  // a use: no tag
  log_statement(first, StatementKeyword::label, "AB", 6, 3);
  log_statement(first, StatementKeyword::label, "AB\x01", 6, 4);
  log_statement(first, StatementKeyword::label, "\xC4X", 6, 5);
  log_statement(first, StatementKeyword::label, nullptr, 6, 6);  // nothing declared
  log_statement(first, StatementKeyword::call, "MAIN", 5, 7);
  log_statement(first, StatementKeyword::execute, "B.PRJ", 8, 8);
  log_statement(first, StatementKeyword::label, "ABC", 6, 9);
  log_statement(first, StatementKeyword::label, "ABC", 6, 9);  // two pieces of one line
  StatementLog second;
  log_statement(second, StatementKeyword::label, "AB", 6, 2);
  log_statement(second, StatementKeyword::procedure, "$P", 10, 12);
  EXPECT_EQ(format_tags({{"one.prj", &first}, {"dir/TWO.PRJ", &second}}).text,
            kExpectedTagsHeader +
                "$P\tdir/TWO.PRJ\t12;\"\tp\n"
                "AB\tdir/TWO.PRJ\t2;\"\tl\n"
                "AB\tone.prj\t3;\"\tl\n"
                "AB\x01\tone.prj\t4;\"\tl\n"
                "ABC\tone.prj\t9;\"\tl\n"
                "MAIN\tone.prj\t1;\"\tp\n"
                "\xC4X\tone.prj\t5;\"\tl\n");
}

TEST(Tags, NoDeclarationsGiveTheHeaderAlone) {
  StatementLog log;
  log_statement(log, StatementKeyword::jump, "X", 5, 1);
  EXPECT_EQ(format_tags({{"A.PRJ", &log}}).text, kExpectedTagsHeader);
  EXPECT_EQ(format_tags({}).text, kExpectedTagsHeader);
}

// A name below the header lines cannot stand above them, so the header says the file is not
// sorted, and a reader that searches by halves is told not to.
TEST(Tags, HeaderSaysUnsortedWhenANameSortsBelowIt) {
  struct Case {
    const char* name;
    bool sorted;
  } cases[] = {
      {"\x01"
       "A",
       false},  // byte 1 sorts below every printable byte
      {"\x1F", false},
      {"!", false},   // a prefix of !_TAG_
      {"!A", false},  // A sorts below _
      {"!^", false},  // the byte just below _
      {"!`", true},   // the byte just above _
      {"!a", true},
      {"\"X", true},  // the byte just above !
      {"$P", true},
      {"A", true},
      {"\xC4X", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatementLog log;
    log_statement(log, StatementKeyword::label, "B", 6, 1);
    log_statement(log, StatementKeyword::procedure, c.name, 10, 2);
    std::string tag = std::string(c.name) + "\tA.PRJ\t2;\"\tp\n";
    std::string b = "B\tA.PRJ\t1;\"\tl\n";
    TagsText tags = format_tags({{"A.PRJ", &log}});
    bool before_b = static_cast<unsigned char>(c.name[0]) < 'B';
    EXPECT_EQ(tags.text, (c.sorted ? kExpectedTagsHeader : kExpectedUnsortedTagsHeader) +
                             (before_b ? tag + b : b + tag));
    EXPECT_TRUE(tags.left_out.empty());
  }
}

// Readers take every line that begins with !_ for a header line, and a name such as
// !_TAG_FILE_FORMAT for the file's format, so such names are left out and listed for the
// driver to tell, each declaration once.
TEST(Tags, NamesThatBeginWithTheHeaderMarkAreLeftOut) {
  StatementLog first;
  log_statement(first, StatementKeyword::label, "!_TAG_FILE_FORMAT", 6, 2);
  log_statement(first, StatementKeyword::label, "A", 6, 3);
  log_statement(first, StatementKeyword::jump, "!_TAG_FILE_FORMAT", 5, 4);  // a use: no tag
  log_statement(first, StatementKeyword::procedure, "!_", 10, 5);
  log_statement(first, StatementKeyword::procedure, "!_", 10, 5);  // two pieces of one line
  log_statement(first, StatementKeyword::procedure, "!_", 10, 6);
  StatementLog second;
  log_statement(second, StatementKeyword::label, "!_TAG_FILE_SORTED", 6, 1);
  log_statement(second, StatementKeyword::procedure, "!_", 10, 5);  // the same line, another file
  log_statement(second, StatementKeyword::label, "!", 6, 7);        // no mark: tagged
  TagsText tags = format_tags({{"ONE.PRJ", &first}, {"TWO.PRJ", &second}});
  EXPECT_EQ(tags.text, kExpectedUnsortedTagsHeader +
                           "!\tTWO.PRJ\t7;\"\tl\n"
                           "A\tONE.PRJ\t3;\"\tl\n");
  struct Told {
    std::size_t file;
    std::int64_t line;
    StatementKeyword keyword;
    std::string_view name;
  } expected[] = {
      {0, 2, StatementKeyword::label, "!_TAG_FILE_FORMAT"},
      {0, 5, StatementKeyword::procedure, "!_"},
      {0, 6, StatementKeyword::procedure, "!_"},
      {1, 1, StatementKeyword::label, "!_TAG_FILE_SORTED"},
      {1, 5, StatementKeyword::procedure, "!_"},
  };
  ASSERT_EQ(tags.left_out.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(tags.left_out[i].file, expected[i].file);
    EXPECT_EQ(tags.left_out[i].line, expected[i].line);
    EXPECT_EQ(tags.left_out[i].keyword, expected[i].keyword);
    EXPECT_EQ(tags.left_out[i].name, expected[i].name);
  }
}

}  // namespace
