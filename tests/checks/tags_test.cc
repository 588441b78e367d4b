// Tests of the tags file: its exact text, its sorting, its replacement, and what readtags finds
// in it.
#include "checks/tags.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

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

const std::string kProject =
    "LABEL START\n"
    "   procedure print\n"
    "JUMP START\n" +
    std::string(300, ' ') + "\n" +  // read in two pieces, one line for an editor
    "LABEL AFTER\n";

TEST(TagsRun, WritesTagsInTheCurrentFolderAndReplacesAnEarlierOne) {
  TempDir dir;
  ::mkdir(dir.file("WORK").c_str(), 0755);
  write_file(dir.file("WORK/MENU.PRJ"), kProject);
  write_file(dir.file("tags"), "an earlier tags file\n");
  ChildResult result = run_child({"--tags", "work/menu.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(read_file(dir.file("tags")), kHeader +
                                             "AFTER\tWORK/MENU.PRJ\t5;\"\tl\n"
                                             "PRINT\tWORK/MENU.PRJ\t2;\"\tp\n"
                                             "START\tWORK/MENU.PRJ\t1;\"\tl\n");
  // The file as it was opened, so that the editor finds it.
  EXPECT_EQ(list_directory(dir.path()), "WORK\ntags\n");
  EXPECT_EQ(list_directory(dir.file("WORK")), "MENU.PRJ\n");
}

TEST(TagsRun, UnreadableFilesAreToldAndTheOthersTagged) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL HERE\n");
  ChildResult result = run_child({"--tags", "missing.prj", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "tessavor: missing.prj: cannot open: No such file or directory\n");
  EXPECT_EQ(read_file(dir.file("tags")), kHeader + "HERE\tA.PRJ\t1;\"\tl\n");
}

TEST(TagsRun, ATagsFileThatCannotBeWrittenKeepsTheFolderAsItWas) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL HERE\n");
  ::mkdir(dir.file("tags").c_str(), 0755);
  ChildResult result = run_child({"--tags", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.errors, "tessavor: tags: cannot write: not a file\n");
  EXPECT_EQ(list_directory(dir.path()), "A.PRJ\ntags\n");
}

TEST(TagsRun, CheckAndTagsTogetherDoBoth) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL HERE\nJUMP THERE\n");
  ChildResult result = run_child({"--tags", "--check", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "A.PRJ:1: note: LABEL HERE: no JUMP goes to HERE\n"
            "A.PRJ:2: warning: JUMP THERE: no LABEL declares THERE\n");
  EXPECT_EQ(read_file(dir.file("tags")), kHeader + "HERE\tA.PRJ\t1;\"\tl\n");
}

// Universal Ctags' readtags finds every declared label and procedure of the examples at its file
// and line: -e gives the kind field, -t the tags file.
TEST(TagsRun, ReadtagsFindsEveryDeclaration) {
  if (::access("/usr/bin/readtags", X_OK) != 0) GTEST_SKIP() << "readtags is not installed";
  struct Case {
    const char* name;
    std::string line;  // what readtags -e prints for it
  } cases[] = {
      {"START", "START\twork/MENU.PRJ\t1;\"\tkind:l"},
      {"PRINT", "PRINT\twork/MENU.PRJ\t2;\"\tkind:p"},
      {"AFTER", "AFTER\twork/MENU.PRJ\t5;\"\tkind:l"},
      {"AUDIT", "AUDIT\tCLINIC.PRJ\t162;\"\tkind:p"},
      {"TOP", "TOP\tDEMO.PRJ\t1;\"\tkind:l"},
  };
  TempDir dir;
  ::mkdir(dir.file("work").c_str(), 0755);
  write_file(dir.file("work/MENU.PRJ"), kProject);
  for (const char* example : {"CLINIC.PRJ", "DEMO.PRJ"}) {
    write_file(dir.file(example),
               read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/" + example));
  }
  ChildResult tagged =
      run_child({"--tags", "work/MENU.PRJ", "CLINIC.PRJ", "DEMO.PRJ"}, in_directory(dir.path()));
  ASSERT_EQ(tagged.status, 0) << tagged.errors;
  ChildOptions readtags = in_directory(dir.path());
  readtags.program = "/usr/bin/readtags";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChildResult found = run_child({"-e", "-t", "tags", c.name}, readtags);
    EXPECT_EQ(found.status, 0) << found.errors;
    EXPECT_EQ(found.output, c.line + "\n");
  }
  // Names are upper-cased, as the report shows them; a match in any letter case is the
  // reader's choice (readtags -i, Vim's tagcase).
  ChildResult any_case = run_child({"-i", "-t", "tags", "start"}, readtags);
  EXPECT_EQ(any_case.output, "START\twork/MENU.PRJ\t1\n");
}

}  // namespace
