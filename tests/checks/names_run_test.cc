// End-to-end tests of what a finding names and where it starts: the file as it was opened,
// escaped where an editor could not take its name, columns as an editor counts them, a
// byte-order mark, and targets looked up without being opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckNames, TheFileAsItWasOpened) {
  TempDir dir;
  write_file(dir.file("MISTAKES.PRJ"), "JUMP X\n");
  write_file(dir.file("Other.prj"), "JUMP X\n");
  ChildResult check = run_child({"--check", "mistakes.prj", "Other.prj"}, in_directory(dir.path()));
  EXPECT_EQ(check.output,
            "MISTAKES.PRJ:1:6: warning: JUMP X: no LABEL declares X [TSV102]\n"
            "Other.prj:1:6: warning: JUMP X: no LABEL declares X [TSV102]\n");
  ChildResult refs = run_child({"--refs", "X", "mistakes.prj"}, in_directory(dir.path()));
  EXPECT_EQ(refs.output, "MISTAKES.PRJ:1:6: jump\n");
}

// A line feed, a control character, a byte that is no UTF-8 and a line separator are written as
// \xHH, in the findings, in the place they refer to and in the references; UTF-8 letters and a
// backslash stay as they are.
TEST(CheckNames, NamesAnEditorCannotTakeAreEscaped) {
  if (!file_names_may_hold_control_bytes()) GTEST_SKIP() << "no such names here";
  struct Case {
    std::string name;
    std::string written;
  } cases[] = {
      {"A\nB.PRJ", "A\\x0AB.PRJ"},
      {"A\x1B[1mB.PRJ", "A\\x1B[1mB.PRJ"},
      {"\xFF\xC3.PRJ", "\\xFF\\xC3.PRJ"},
      {"A\xE2\x80\xA8.PRJ", "A\\xE2\\x80\\xA8.PRJ"},
      {"\xC3\x84RZTE\\1.PRJ", "\xC3\x84RZTE\\1.PRJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    TempDir dir;
    write_file(dir.file(c.name), "PROCEDURE P\nJUMP X\n");
    write_file(dir.file("B.PRJ"), "PROCEDURE P\n");
    ChildResult check =
        run_child({"--check", "--project", c.name, "B.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(check.output,
              c.written + ":1:11: note: PROCEDURE P: no CALL calls P [TSV302]\n" + c.written +
                  ":2:6: warning: JUMP X: no LABEL declares X [TSV102]\n" +
                  "B.PRJ:1:11: warning: PROCEDURE P: P is already declared on line 1 of " +
                  c.written + " [TSV104]\n");
    ChildResult refs = run_child({"--refs", "P", c.name}, in_directory(dir.path()));
    EXPECT_EQ(refs.output, c.written + ":1:11: procedure\n");
  }
}

TEST(CheckNames, ColumnsAsAnEditorCountsThem) {
  struct Case {
    const char* what;
    std::string project;
    std::string output;
  } cases[] = {
      {"a carriage return within the line counts", "JUMP \rNOWHERE\r\n",
       "A.PRJ:1:7: warning: JUMP NOWHERE: no LABEL declares NOWHERE [TSV102]\n"},
      {"so do those of a long line's first piece",
       std::string(250, ' ') + "\r\r\r" + std::string(4, ' ') + "\r" + "JUMP X\n",
       "A.PRJ:1:264: warning: JUMP X: no LABEL declares X [TSV102]\n"},
      {"tabs are one byte each", "\t\tCALL P CALL  Q\n",
       "A.PRJ:1:8: warning: CALL P: no PROCEDURE declares P [TSV103]\n"
       "A.PRJ:1:16: warning: CALL Q: no PROCEDURE declares Q [TSV103]\n"},
      {"a byte-order mark is not counted, and its line's LABEL is not seen",
       "\xEF\xBB\xBFLABEL A JUMP A\n",
       "A.PRJ:1:1: note: the file begins with a UTF-8 byte-order mark, which is read as part of "
       "its first line [TSV202]\n"
       "A.PRJ:1:14: warning: JUMP A: no LABEL declares A [TSV102]\n"},
      {"a byte-order mark further on is only text", "LABEL A\n\xEF\xBB\xBFJUMP A\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
  }
}

// Targets are looked up with stat alone: a FIFO, a device and a directory are no project file,
// a link to a file is one.
TEST(CheckNames, TargetsThatAreNoRegularFileAreMissing) {
  struct Case {
    const char* target;
    bool missing;
  } cases[] = {
      {"FIFO.PRJ", true},  {"DIR.PRJ", true},      {"/dev/null", true},
      {"LINK.PRJ", false}, {"DANGLING.PRJ", true}, {"REAL.PRJ", false},
  };
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("FIFO.PRJ").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.file("DIR.PRJ"));
  write_file(dir.file("REAL.PRJ"), "");
  std::filesystem::create_symlink("REAL.PRJ", dir.file("LINK.PRJ"));
  std::filesystem::create_symlink("NONE.PRJ", dir.file("DANGLING.PRJ"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    write_file(dir.file("MAIN.PRJ"), std::string("EXECUTE ") + c.target + "\n");
    ChildResult result = run_child({"--check", "MAIN.PRJ"}, in_directory(dir.path()));
    std::string expected = std::string("MAIN.PRJ:1:9: warning: EXECUTE ") +
                           (c.target[0] == '/' ? "/DEV/NULL" : c.target) +
                           ": no project file of that name beside this one [TSV201]\n";
    EXPECT_EQ(result.output, c.missing ? expected : "");
    EXPECT_EQ(result.status, c.missing ? 1 : 0);
  }
}

}  // namespace
