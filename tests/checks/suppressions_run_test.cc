// End-to-end tests of suppressions: remark lines that silence codes on the next statement line
// or in the whole file, a declarations file's disable entries, and the warning and the note that
// a suppression can give itself.
#include <gtest/gtest.h>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// A finding about a suppression points at the code, not at the remark's start. The apostrophe, a
// blank, "tessavor", a blank and "disable=" take 19 characters, so the first code stands at column
// 20; "disable-file=" is five longer and puts it at column 25.
TEST(CheckSuppressions, UsedUnusedAndUnknown) {
  struct Case {
    const char* what;
    std::string project;       // A.PRJ
    std::string declarations;  // tessavor.decl beside it, when not empty
    // Findings about suppressions are sorted in with the others by line. An empty text proves two
    // things at once: the finding was silenced, and the suppression counted as used, for otherwise
    // its TSV402 note would be here.
    std::string output;
    // An unused suppression gives a note, which leaves the status at 0 unless a warning stands
    // beside it. An unknown code or a missing one is a warning and makes it 1, even when the
    // finding on the statement line was silenced.
    int status;
  } cases[] = {
      {"used: the next statement line's warning is silenced", "' tessavor disable=TSV102\nJUMP A\n",
       "", "", 0},
      {"only the next statement line", "' tessavor disable=TSV102\nJUMP A\nJUMP B\n", "",
       "A.PRJ:3:6: warning: JUMP B: no LABEL declares B [TSV102]\n", 1},
      {"blank lines and remarks between, several directives stacked, a reason behind the codes",
       "  ' TESSAVOR Disable=TSV103 the library has B\n\n' tessavor disable=TSV101\n"
       "' a remark\n   \nCALL B CALL \n",
       "", "", 0},
      {"unused: nothing of that code on the next statement line",
       "' tessavor disable=TSV103\nJUMP A\n", "",
       "A.PRJ:1:20: note: the suppression of TSV103 silences nothing [TSV402]\n"
       "A.PRJ:2:6: warning: JUMP A: no LABEL declares A [TSV102]\n",
       1},
      {"unused: no statement follows", "JUMP A\n' tessavor disable=TSV102\n", "",
       "A.PRJ:1:6: warning: JUMP A: no LABEL declares A [TSV102]\n"
       "A.PRJ:2:20: note: the suppression of TSV102 silences nothing [TSV402]\n",
       1},
      {"unknown: a warning at the code, the known code beside it still silences",
       "' tessavor disable=TSV10,TSV102\nJUMP A\n", "",
       "A.PRJ:1:20: warning: unknown code TSV10 [TSV401]\n", 1},
      {"a long remark's later pieces are no statement line: the suppression waits behind them",
       "' tessavor disable=TSV102 " + std::string(300, 'x') + "\nJUMP A\n", "", "", 0},
      {"many stacked next-line suppressions among file-wide ones all reach one line",
       "' tessavor disable-file=TSV301\n' tessavor disable=TSV101\n' tessavor disable-file=TSV302\n"
       "' tessavor disable=TSV103\nCALL B CALL \nLABEL C\nPROCEDURE D\n",
       "", "", 0},
      {"no code at all: a warning where the list would stand, for either form",
       "' tessavor disable=\nJUMP A\n' tessavor disable-file= the reason\n", "",
       "A.PRJ:1:20: warning: the suppression names no code [TSV401]\n"
       "A.PRJ:2:6: warning: JUMP A: no LABEL declares A [TSV102]\n"
       "A.PRJ:3:25: warning: the suppression names no code [TSV401]\n",
       1},
      {"the whole file, from its last line", "JUMP A\nJUMP B\n' tessavor disable-file=TSV102\n", "",
       "", 0},
      {"the whole file, unused", "' tessavor disable-file=TSV302\nLABEL A\n", "",
       "A.PRJ:1:25: note: the suppression of TSV302 silences nothing [TSV402]\n"
       "A.PRJ:2:7: note: LABEL A: no JUMP goes to A [TSV301]\n",
       0},
      {"a suppression of TSV402 silences the notes of unused ones, and gives none itself",
       "' tessavor disable-file=TSV402\n' tessavor disable=TSV103\nJUMP A\n", "",
       "A.PRJ:3:6: warning: JUMP A: no LABEL declares A [TSV102]\n", 1},
      {"no directive: a colon, another word, text before the apostrophe",
       "' tessavor: disable=TSV102\nJUMP A\n' Tessavor checks this file\nJUMP B\n"
       "$X = 1 ' tessavor disable=TSV102\nJUMP C\n",
       "",
       "A.PRJ:2:6: warning: JUMP A: no LABEL declares A [TSV102]\n"
       "A.PRJ:4:6: warning: JUMP B: no LABEL declares B [TSV102]\n"
       "A.PRJ:6:6: warning: JUMP C: no LABEL declares C [TSV102]\n",
       1},
      {"the folder's disable entry, which gives no note when unused", "JUMP A\nLABEL B\n",
       "disable TSV102 TSV103\n", "A.PRJ:2:7: note: LABEL B: no JUMP goes to B [TSV301]\n", 0},
      {"a disable entry's unknown code is a warning in the declarations file", "JUMP A\n",
       "# codes left out\ndisable tsv102 TSV9\n",
       "tessavor.decl:2:16: warning: unknown code TSV9 [TSV401]\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    // The program has to find this file beside A.PRJ, as the command line does not name it. Its
    // own findings carry its name and place: in "disable tsv102 TSV9" the unknown code starts at
    // column 16.
    if (!c.declarations.empty()) write_file(dir.file("tessavor.decl"), c.declarations);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    // Mistakes in a directive or in a disable entry are told as findings in the output, so
    // standard error is empty in these cases too.
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, c.status);
  }
}

// A suppression is the file's own: the same lines in another file are still told.
TEST(CheckSuppressions, EachFileHasItsOwn) {
  TempDir dir;
  // The form for the whole file is the one with the widest reach, and its code is the one that
  // B.PRJ gives.
  write_file(dir.file("A.PRJ"), "' tessavor disable-file=TSV102\nJUMP X\n");
  write_file(dir.file("B.PRJ"), "JUMP X\n");
  // A.PRJ is named first, so a suppression that was carried over to the next file would silence
  // B.PRJ and leave the output empty.
  ChildResult result = run_child({"--check", "A.PRJ", "B.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, "B.PRJ:1:6: warning: JUMP X: no LABEL declares X [TSV102]\n");
  // The warning of B.PRJ alone makes the status 1; A.PRJ adds neither its silenced warning nor a
  // note, since its suppression was used.
  EXPECT_EQ(result.status, 1);
}

}  // namespace
