// Tests of the tags file's text: its header, its sorting and what it leaves out.
#include <gtest/gtest.h>

#include "checks/tags.h"

namespace {

const std::string kHeader =
    "!_TAG_FILE_FORMAT\t2\t/extended format; --format=1 will not append ;\" to lines/\n"
    "!_TAG_FILE_SORTED\t1\t/0=unsorted, 1=sorted, 2=foldcase/\n"
    "!_TAG_PROGRAM_NAME\ttessavor\t//\n"
    "!_TAG_PROGRAM_VERSION\t1.10\t//\n";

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
  EXPECT_EQ(format_tags({{"one.prj", &first}, {"dir/TWO.PRJ", &second}}),
            kHeader +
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
  EXPECT_EQ(format_tags({{"A.PRJ", &log}}), kHeader);
  EXPECT_EQ(format_tags({}), kHeader);
}

}  // namespace
