// End-to-end tests of what a finding names and where it starts: the file as it was opened,
// escaped where an editor could not take its name, columns as an editor counts them, a
// byte-order mark, names cut short by a byte that counts as a blank, and targets looked up
// without being opened.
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

// The analysis takes the bytes 0x89 to 0x8D and 0xA0 for blanks, so a name with one of them ends
// there; a note says so at the name, which is otherwise left as the report takes it.
TEST(CheckNames, ANameCutByAByteThatCountsAsABlank) {
  const std::string kCut = ": the name ends at the byte 0x";
  const std::string kBlank = ", which counts as a blank [TSV203]\n";
  struct Case {
    const char* what;
    std::string project;
    std::string output;
  } cases[] = {
      {"UTF-8's \xC3\x89 (E acute) cuts both names to \xC3, which then agree",
       "LABEL \xC3\x89\nJUMP \xC3\x89T\xC3\x89\n",
       "A.PRJ:1:7: note: LABEL \xC3" + kCut + "89" + kBlank + "A.PRJ:2:6: note: JUMP \xC3" + kCut +
           "89" + kBlank},
      {"UTF-8's a grave ends in 0xA0; the note comes before the finding it explains",
       "CALL VOIL\xC3\xA0\n",
       "A.PRJ:1:6: note: CALL VOIL\xC3" + kCut + "A0" + kBlank +
           "A.PRJ:1:6: warning: CALL VOIL\xC3: no PROCEDURE declares VOIL\xC3 [TSV103]\n"},
      {"code page 437's i diaeresis, 0x8B, in the middle of a name, behind leading blanks",
       "  LABEL NA\x8BVE\n  JUMP NA\x8BVE\n",
       "A.PRJ:1:9: note: LABEL NA" + kCut + "8B" + kBlank + "A.PRJ:2:8: note: JUMP NA" + kCut +
           "8B" + kBlank},
      {"the first and the last byte of the range, 0x89 and 0x8D", "PROCEDURE P\x89\nCALL P\x8D\n",
       "A.PRJ:1:11: note: PROCEDURE P" + kCut + "89" + kBlank + "A.PRJ:2:6: note: CALL P" + kCut +
           "8D" + kBlank},
      {"an EXECUTE's project file", "EXECUTE PR\xC3\x89.PRJ\n",
       "A.PRJ:1:9: note: EXECUTE PR\xC3" + kCut + "89" + kBlank +
           "A.PRJ:1:9: warning: EXECUTE PR\xC3: no project file of that name beside this one "
           "[TSV201]\n"},
      {"bytes just outside the range are part of the name",
       "LABEL A\x88\x8E\x9F\xA1\nJUMP A\x88\x8E\x9F\xA1\n", ""},
      {"an accent that ends in no such byte (e acute)", "LABEL CAF\xC3\xA9\nJUMP CAF\xC3\xA9\n",
       ""},
      {"such a byte before the name is only a blank", "LABEL \xA0Z\nJUMP \x8AZ\n", ""},
      {"the host's text records no name to cut", "LABEL A\nJUMP A\nMESSAGE JUMP \xC3\x89\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.status, result.output.find(": warning: ") == std::string::npos ? 0 : 1);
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
