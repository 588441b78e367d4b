// End-to-end tests of several files checked as one program: with --project, or for the files of a
// folder whose declarations file says project.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// A menu that calls the library's procedures, a library, and a second library that declares one
// of them again. Each has a label START of its own.
void write_program(const TempDir& dir, const std::string& folder = "") {
  write_file(dir.file(folder + "MENU.PRJ"),
             "LABEL START\nCALL PRINT\nCALL SAVE\nJUMP START\nJUMP LIBLABEL\n");
  write_file(dir.file(folder + "LIB.PRJ"),
             "PROCEDURE PRINT\nPROCEDURE SAVE\nPROCEDURE SPARE\nLABEL LIBLABEL\nLABEL START\n"
             "JUMP START\n");
  write_file(dir.file(folder + "MORE.PRJ"), "   procedure print\nCALL SPARE\n");
}

const std::string kAlone =
    "MENU.PRJ:2:6: warning: CALL PRINT: no PROCEDURE declares PRINT [TSV103]\n"
    "MENU.PRJ:3:6: warning: CALL SAVE: no PROCEDURE declares SAVE [TSV103]\n"
    "MENU.PRJ:5:6: warning: JUMP LIBLABEL: no LABEL declares LIBLABEL [TSV102]\n"
    "LIB.PRJ:1:11: note: PROCEDURE PRINT: no CALL calls PRINT [TSV302]\n"
    "LIB.PRJ:2:11: note: PROCEDURE SAVE: no CALL calls SAVE [TSV302]\n"
    "LIB.PRJ:3:11: note: PROCEDURE SPARE: no CALL calls SPARE [TSV302]\n"
    "LIB.PRJ:4:7: note: LABEL LIBLABEL: no JUMP goes to LIBLABEL [TSV301]\n"
    "MORE.PRJ:1:14: note: PROCEDURE PRINT: no CALL calls PRINT [TSV302]\n"
    "MORE.PRJ:2:6: warning: CALL SPARE: no PROCEDURE declares SPARE [TSV103]\n";

// As one program: the calls are satisfied across files and count for the notes, a procedure
// declared in a second file is told there with the first place, and labels stay each file's.
const std::string kAsOne =
    "MENU.PRJ:5:6: warning: JUMP LIBLABEL: no LABEL declares LIBLABEL [TSV102]\n"
    "LIB.PRJ:4:7: note: LABEL LIBLABEL: no JUMP goes to LIBLABEL [TSV301]\n"
    "MORE.PRJ:1:14: warning: PROCEDURE PRINT: PRINT is already declared on line 1 of LIB.PRJ "
    "[TSV104]\n";

TEST(CheckProject, FilesAloneOrAsOneProgram) {
  struct Case {
    std::vector<std::string> arguments;
    std::string declarations;  // tessavor.decl, when not empty
    std::string output;
  } cases[] = {
      {{"--check", "MENU.PRJ", "LIB.PRJ", "MORE.PRJ"}, "", kAlone},
      {{"--check", "--project", "MENU.PRJ", "LIB.PRJ", "MORE.PRJ"}, "", kAsOne},
      {{"MENU.PRJ", "LIB.PRJ", "--project", "MORE.PRJ", "--check"}, "", kAsOne},
      {{"--check", "MENU.PRJ", "LIB.PRJ", "MORE.PRJ"}, "# one program\nproject\n", kAsOne},
      // A file named twice is one file of the program, told twice.
      {{"--check", "--project", "MENU.PRJ", "LIB.PRJ", "MORE.PRJ", "lib.prj"},
       "",
       kAsOne + "LIB.PRJ:4:7: note: LABEL LIBLABEL: no JUMP goes to LIBLABEL [TSV301]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations + c.arguments[1] + c.arguments.back());
    TempDir dir;
    write_program(dir);
    if (!c.declarations.empty()) write_file(dir.file("tessavor.decl"), c.declarations);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
  }
}

// A folder's program leaves the files of other folders alone, and the findings still come in
// the order the files were named, also for a file named before the program's files.
TEST(CheckProject, AFoldersProgramKeepsTheOrderNamed) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("app"));
  write_program(dir, "app/");
  write_file(dir.file("app/tessavor.decl"), "project\n");
  write_file(dir.file("OTHER.PRJ"), "CALL PRINT\n");
  ChildResult result = run_child(
      {"--check", "OTHER.PRJ", "app/MENU.PRJ", "OTHER.PRJ", "app/LIB.PRJ", "app/MORE.PRJ"},
      in_directory(dir.path()));
  const std::string other =
      "OTHER.PRJ:1:6: warning: CALL PRINT: no PROCEDURE declares PRINT [TSV103]\n";
  EXPECT_EQ(result.output,
            other +
                "app/MENU.PRJ:5:6: warning: JUMP LIBLABEL: no LABEL declares LIBLABEL [TSV102]\n" +
                other +
                "app/LIB.PRJ:4:7: note: LABEL LIBLABEL: no JUMP goes to LIBLABEL [TSV301]\n"
                "app/MORE.PRJ:1:14: warning: PROCEDURE PRINT: PRINT is already declared on line 1 "
                "of app/LIB.PRJ [TSV104]\n");
  EXPECT_EQ(result.status, 1);
}

TEST(CheckProject, UnreadableFilesAndAMisplacedOption) {
  TempDir dir;
  write_program(dir);
  ChildResult missing = run_child({"--check", "--project", "MENU.PRJ", "LIB.PRJ", "NONE.PRJ"},
                                  in_directory(dir.path()));
  EXPECT_EQ(missing.output,
            "MENU.PRJ:5:6: warning: JUMP LIBLABEL: no LABEL declares LIBLABEL [TSV102]\n"
            "LIB.PRJ:3:11: note: PROCEDURE SPARE: no CALL calls SPARE [TSV302]\n"
            "LIB.PRJ:4:7: note: LABEL LIBLABEL: no JUMP goes to LIBLABEL [TSV301]\n");
  EXPECT_EQ(missing.errors, "tessavor: NONE.PRJ: cannot open: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);
  for (const char* option : {"--tags", "/NL"}) {
    SCOPED_TRACE(option);
    ChildResult alone = run_child({"--project", option, "MENU.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(alone.errors, "tessavor: --project works with --check only (see tessavor --help)\n");
    EXPECT_EQ(alone.status, 2);
  }
}

}  // namespace
