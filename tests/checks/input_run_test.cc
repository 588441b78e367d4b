// End-to-end tests of where a check's input and its declarations come from: standard input,
// named by --stdin-name or as gcc names it, the declarations file found upward from each
// checked file or named by --decl, and what --verbose tells of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

ChildResult check(const std::string& directory, std::vector<std::string> arguments,
                  std::optional<std::string> input = std::nullopt) {
  arguments.insert(arguments.begin(), "--check");
  return run_child(arguments, in_directory(directory, std::move(input)));
}

// Standard input is read as a file is, byte for byte: what a check of the file says is what
// it says of the same bytes on standard input, under the name --stdin-name gives.
TEST(InputRun, StandardInputIsReadAsAFileIs) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"lines", "LABEL START\nJUMP NOWHERE\nCALL MISSING\n"},
      {"CR LF and a lone CR", "JUMP A\r\nJUMP\rB\r\n"},
      {"Ctrl-Z ends the text", "JUMP A\n\x1AJUMP B\n"},
      {"a zero byte", std::string("JUMP A\n\0JUMP B\nJUMP C\n", 22)},
      {"bytes that are not UTF-8 and a byte-order mark", "\xEF\xBB\xBFJUMP \xE9\xFF\nJUMP D"},
      {"a line longer than a piece", std::string(300, 'X') + " JUMP E\n"},
      {"nothing", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("IN.PRJ"), c.bytes);
    ChildResult from_file = check(dir.path(), {"IN.PRJ"});
    ChildResult from_input = check(dir.path(), {"--stdin-name=IN.PRJ", "-"}, c.bytes);
    EXPECT_EQ(from_input.output, from_file.output);
    EXPECT_EQ(from_input.errors, "");
    EXPECT_EQ(from_input.status, from_file.status);
    EXPECT_EQ(from_file.status, c.bytes.empty() ? 0 : 1) << "each text but the empty one warns";
  }
}

TEST(InputRun, StandardInputIsNamedAsGccNamesIt) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "JUMP FIRST\n");
  ChildResult result = check(dir.path(), {"A.PRJ", "-", "A.PRJ"}, "LABEL L\nJUMP SECOND\n");
  EXPECT_EQ(result.output,
            "A.PRJ:1:6: warning: JUMP FIRST: no LABEL declares FIRST [TSV102]\n"
            "<stdin>:1:7: note: LABEL L: no JUMP goes to L [TSV301]\n"
            "<stdin>:2:6: warning: JUMP SECOND: no LABEL declares SECOND [TSV102]\n"
            "A.PRJ:1:6: warning: JUMP FIRST: no LABEL declares FIRST [TSV102]\n");
  EXPECT_EQ(result.status, 1);
  ChildResult references =
      run_child({"--refs", "SECOND", "-"}, in_directory(dir.path(), "LABEL L\nJUMP SECOND\n"));
  EXPECT_EQ(references.output, "<stdin>:2:6: jump\n");
  EXPECT_EQ(references.status, 0);
}

// The name --stdin-name gives places the text: its folder's declarations file and its
// neighbours count, as for a file of that name.
TEST(InputRun, StdinNamePlacesTheTextInItsFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  write_file(dir.file("sub/tessavor.decl"), "label HOST\n");
  write_file(dir.file("sub/NEXT.PRJ"), "");
  const std::string text = "JUMP HOST\nEXECUTE NEXT.PRJ\n";
  ChildResult placed = check(dir.path(), {"--verbose", "--stdin-name=sub/edited.prj", "-"}, text);
  EXPECT_EQ(placed.output, "");
  EXPECT_EQ(placed.errors, "tessavor: sub/edited.prj: declarations: sub/tessavor.decl\n");
  EXPECT_EQ(placed.status, 0);
  ChildResult here = check(dir.path(), {"--verbose", "-"}, text);
  EXPECT_EQ(here.output,
            "<stdin>:1:6: warning: JUMP HOST: no LABEL declares HOST [TSV102]\n"
            "<stdin>:2:9: warning: EXECUTE NEXT.PRJ: no project file of that name beside this "
            "one [TSV201]\n");
  EXPECT_EQ(here.errors, "tessavor: <stdin>: declarations: none\n");
  EXPECT_EQ(here.status, 1);
}

// Which declarations file governs a/b/A.PRJ, as --verbose tells it: the nearest one upward, no
// higher than a folder that holds .git.
TEST(InputRun, DeclarationsFileIsFoundUpwardToTheRepository) {
  struct Case {
    const char* what;
    std::vector<const char*> declarations;  // folders, from the test's top, that hold one
    const char* repository;                 // the folder that holds .git, or null
    bool git_file;                          // .git is a file, as in a worktree
    std::string used;                       // from the top; "none" when none is used
  } cases[] = {
      {"beside the file", {"a/b/", ""}, nullptr, false, "a/b/tessavor.decl"},
      {"in the folder above", {"a/"}, nullptr, false, "TOP/a/tessavor.decl"},
      {"the nearest of two", {"a/", ""}, nullptr, false, "TOP/a/tessavor.decl"},
      {"two folders above", {""}, nullptr, false, "TOP/tessavor.decl"},
      {"in the repository's top folder", {""}, "", false, "TOP/tessavor.decl"},
      {"not above the repository", {""}, "a/", false, "none"},
      {"not above a worktree's .git file", {""}, "a/", true, "none"},
      {"not above a repository beside the file", {""}, "a/b/", false, "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directories(dir.file("a/b"));
    write_file(dir.file("a/b/A.PRJ"), "JUMP HOST\n");
    for (const char* folder : c.declarations) {
      write_file(dir.file(std::string(folder) + "tessavor.decl"), "label HOST\n");
    }
    if (c.repository != nullptr && c.git_file) {
      write_file(dir.file(std::string(c.repository) + ".git"), "gitdir: elsewhere\n");
    } else if (c.repository != nullptr) {
      std::filesystem::create_directory(dir.file(std::string(c.repository) + ".git"));
    }
    ChildResult result = check(dir.path(), {"--verbose", "a/b/A.PRJ"});
    std::string top = std::filesystem::canonical(dir.path()).string();
    std::string used = c.used;
    if (used.rfind("TOP/", 0) == 0) used = top + used.substr(3);
    EXPECT_EQ(result.errors, "tessavor: a/b/A.PRJ: declarations: " + used + "\n");
    std::string unknown = "a/b/A.PRJ:1:6: warning: JUMP HOST: no LABEL declares HOST [TSV102]\n";
    EXPECT_EQ(result.output, c.used == "none" ? unknown : "");
  }
}

// A declarations file found above names its libraries from its own folder, and its project
// entry makes one program of every file it governs.
TEST(InputRun, DeclarationsAboveSpeakForTheFilesBelow) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("a"));
  std::filesystem::create_directories(dir.file("b"));
  write_file(dir.file("tessavor.decl"), "library LIB.PRJ\nproject\n");
  write_file(dir.file("LIB.PRJ"), "PROCEDURE PRINT\n");
  write_file(dir.file("a/X.PRJ"), "CALL PRINT\nCALL SHARED\n");
  write_file(dir.file("b/Y.PRJ"), "PROCEDURE SHARED\n");
  ChildResult result = check(dir.path(), {"a/X.PRJ", "b/Y.PRJ"});
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(result.status, 0);
}

TEST(InputRun, DeclOptionNamesTheDeclarationsFile) {
  TempDir dir;
  std::filesystem::create_directories(dir.file("conf"));
  write_file(dir.file("tessavor.decl"), "label OTHER\n");
  write_file(dir.file("conf/checks.decl"), "label HOST\nlibrary LIB.PRJ\n");
  write_file(dir.file("conf/LIB.PRJ"), "PROCEDURE PRINT\n");
  write_file(dir.file("A.PRJ"), "JUMP HOST\nCALL PRINT\n");
  ChildResult named = check(dir.path(), {"--verbose", "--decl=conf/checks.decl", "A.PRJ"});
  EXPECT_EQ(named.output, "");
  EXPECT_EQ(named.errors, "tessavor: A.PRJ: declarations: conf/checks.decl\n");
  EXPECT_EQ(named.status, 0);

  ChildResult missing = check(dir.path(), {"--decl=conf/none.decl", "A.PRJ"});
  EXPECT_EQ(missing.output, "");
  EXPECT_EQ(missing.errors, "tessavor: conf/none.decl: cannot open: No such file or directory\n");
  EXPECT_EQ(missing.status, 2);

  ChildResult folder = check(dir.path(), {"--decl=conf", "A.PRJ"});
  EXPECT_EQ(folder.errors, "tessavor: conf: cannot open: Is a directory\n");
  EXPECT_EQ(folder.status, 2);
}

}  // namespace
