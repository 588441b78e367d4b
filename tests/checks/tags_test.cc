// End-to-end tests of the tags run: the file it writes, its replacement, and what readtags finds
// in it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/tags_header.h"
#include "support/temp_dir.h"

namespace {

// The lines of `text`, sorted, to compare two listings whatever their order.
std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

const std::string kProject =
    "LABEL START\n"
    "   procedure print\n"
    "JUMP START\n" +
    std::string(300, ' ') + "\n" +  // read in two pieces, one line for an editor
    "LABEL AFTER\n";

TEST(TagsRun, WritesTagsInTheCurrentFolderAndReplacesAnEarlierOne) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("WORK"));
  write_file(dir.file("WORK/MENU.PRJ"), kProject);
  write_file(dir.file("tags"), "an earlier tags file\n");
  ChildResult result = run_child({"--tags", "work/menu.prj"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.errors;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.errors, "");
  EXPECT_EQ(read_file(dir.file("tags")), kExpectedTagsHeader +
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
  EXPECT_EQ(read_file(dir.file("tags")), kExpectedTagsHeader + "HERE\tA.PRJ\t1;\"\tl\n");
}

TEST(TagsRun, NoFileReadLeavesAnEarlierTagsFile) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::string errors;
    bool name_with_a_tab = false;  // such a file exists only where names may hold one
  } cases[] = {
      {"missing",
       {"--tags", "missing.prj"},
       "tessavor: missing.prj: cannot open: No such file or directory\n"},
      {"a tab in the name",
       {"--tags", "A\tB.PRJ"},
       "tessavor: A\tB.PRJ: cannot be tagged: its name holds a tab or a line feed\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.name_with_a_tab && !file_names_may_hold_control_bytes()) continue;
    TempDir dir;
    if (c.name_with_a_tab) write_file(dir.file("A\tB.PRJ"), "LABEL HERE\n");
    write_file(dir.file("tags"), "an earlier tags file\n");
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(read_file(dir.file("tags")), "an earlier tags file\n");
  }
}

// A read-only tags file in a folder that may be written is refused, as a rename would replace it
// without a word.
TEST(TagsRun, ATagsFileThatCannotBeWrittenKeepsTheFolderAsItWas) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    void (*make)(const std::string& path);
    std::string errors;
  } cases[] = {
      {"a directory", [](const std::string& path) { fs::create_directory(path); },
       "tessavor: tags: cannot write: not a file\n"},
      {"a read-only file",
       [](const std::string& path) {
         write_file(path, "kept by hand\n");
         fs::permissions(path,
                         fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
       },
       "tessavor: tags: cannot write: the file is read-only\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), "LABEL HERE\n");
    c.make(dir.file("tags"));
    ChildResult result = run_child({"--tags", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(list_directory(dir.path()), "A.PRJ\ntags\n");
    if (fs::is_regular_file(dir.file("tags"))) {
      EXPECT_EQ(read_file(dir.file("tags")), "kept by hand\n");
      fs::permissions(dir.file("tags"), fs::perms::owner_write, fs::perm_options::add);
    }
  }
}

TEST(TagsRun, CheckAndTagsTogetherDoBoth) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "LABEL HERE\nJUMP THERE\n");
  ChildResult result = run_child({"--tags", "--check", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.output,
            "A.PRJ:1:7: note: LABEL HERE: no JUMP goes to HERE [TSV301]\n"
            "A.PRJ:2:6: warning: JUMP THERE: no LABEL declares THERE [TSV102]\n");
  EXPECT_EQ(read_file(dir.file("tags")), kExpectedTagsHeader + "HERE\tA.PRJ\t1;\"\tl\n");
}

// Universal Ctags' readtags finds every declared label and procedure of the examples at its file
// and line: -e gives the kind field, -t the tags file.
TEST(TagsRun, ReadtagsFindsEveryDeclaration) {
  if (!can_start("/usr/bin/readtags")) GTEST_SKIP() << "readtags is not installed";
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
  std::filesystem::create_directory(dir.file("work"));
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

// Every reader finds every tag also when a name sorts below the header lines (the file is then
// said to be unsorted, and readtags reads it line by line) or would read as a header line (such a
// name is left out and told, and the status stays 0).
TEST(TagsRun, ReadtagsFindsEveryTagBesideNamesThatSortBelowOrReadAsTheHeader) {
  if (!can_start("/usr/bin/readtags")) GTEST_SKIP() << "readtags is not installed";
  struct Case {
    const char* what;
    std::string project;
    std::vector<std::string> found;  // what readtags -e prints for each name
    std::string errors;
  } cases[] = {
      {"a name below the header",
       "LABEL \x01"
       "A\nPROCEDURE B\nLABEL !A\nLABEL Z\n",
       {"\x01"
        "A\tA.PRJ\t1;\"\tkind:l",
        "B\tA.PRJ\t2;\"\tkind:p", "!A\tA.PRJ\t3;\"\tkind:l", "Z\tA.PRJ\t4;\"\tkind:l"},
       ""},
      {"a name that reads as the file's format",
       "LABEL B\nLABEL !_TAG_FILE_FORMAT\nPROCEDURE Z\nJUMP !_TAG_FILE_FORMAT\n",
       {"B\tA.PRJ\t1;\"\tkind:l", "Z\tA.PRJ\t3;\"\tkind:p"},
       "tessavor: A.PRJ:2: LABEL !_TAG_FILE_FORMAT: cannot be tagged: its name begins with !_\n"},
      {"both",
       "PROCEDURE !_TAG_FILE_SORTED\nLABEL \x01"
       "A\nLABEL !_TAG_FILE_FORMAT\nLABEL Z\n",
       {"\x01"
        "A\tA.PRJ\t2;\"\tkind:l",
        "Z\tA.PRJ\t4;\"\tkind:l"},
       "tessavor: A.PRJ:1: PROCEDURE !_TAG_FILE_SORTED: cannot be tagged: its name begins with "
       "!_\n"
       "tessavor: A.PRJ:3: LABEL !_TAG_FILE_FORMAT: cannot be tagged: its name begins with !_\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult tagged = run_child({"--tags", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(tagged.status, 0);
    EXPECT_EQ(tagged.errors, c.errors);
    ChildOptions readtags = in_directory(dir.path());
    readtags.program = "/usr/bin/readtags";
    for (const std::string& line : c.found) {
      SCOPED_TRACE(line);
      ChildResult found =
          run_child({"-e", "-t", "tags", line.substr(0, line.find('\t'))}, readtags);
      EXPECT_EQ(found.status, 0) << found.errors;
      EXPECT_EQ(found.errors, "");
      EXPECT_EQ(found.output, line + "\n");
    }
    // The whole file as readtags lists it: no header line taken for a tag, no tag lost.
    ChildResult listed = run_child({"-e", "-t", "tags", "-l"}, readtags);
    std::string all;
    for (const std::string& line : c.found) all += line + "\n";
    EXPECT_EQ(listed.errors, "");
    EXPECT_EQ(sorted_lines(listed.output), sorted_lines(all));
  }
}

// Vim jumps to a declaration by its tag, in the letter case it is typed in once tagcase is
// ignore, as the README tells users to set it.
TEST(TagsRun, VimFindsADeclarationInAnyLetterCase) {
  if (!can_start("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed";
  struct Case {
    const char* tag;
    const char* tagcase;
    std::string position;  // file and line Vim ends up at
  } cases[] = {
      {"AUDIT", "match", "CLINIC.PRJ:162"},
      {"audit", "ignore", "CLINIC.PRJ:162"},
      {"top", "ignore", "DEMO.PRJ:1"},
      {"audit", "match", ":1"},  // no such tag: Vim stays in its empty buffer
  };
  TempDir dir;
  for (const char* example : {"CLINIC.PRJ", "DEMO.PRJ"}) {
    write_file(dir.file(example),
               read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/" + example));
  }
  ASSERT_EQ(run_child({"--tags", "CLINIC.PRJ", "DEMO.PRJ"}, in_directory(dir.path())).status, 0);
  ChildOptions vim = in_directory(dir.path());
  vim.program = "/usr/bin/vim";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + c.tagcase);
    std::remove(dir.file("position").c_str());
    run_child({"-es", "-N", "-u", "NONE", "-i", "NONE", "-c",
               std::string("set tagcase=") + c.tagcase, "-c", std::string("silent! tag ") + c.tag,
               "-c", "call writefile([expand('%') . ':' . line('.')], 'position')", "-c", "qa!"},
              vim);
    EXPECT_EQ(read_file(dir.file("position")), c.position + "\n");
  }
}

// Every LABEL and PROCEDURE line of every bundled example, found here by a plain reading of the
// file, is found by readtags at its file and line with its kind.
TEST(TagsRun, ReadtagsFindsEveryDeclarationOfTheExamples) {
  if (!can_start("/usr/bin/readtags")) GTEST_SKIP() << "readtags is not installed";
  const char* examples[] = {"CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ", "SETUP.PRJ"};
  TempDir dir;
  std::vector<std::string> arguments = {"--tags"};
  struct Declaration {
    std::string name;
    std::string line;  // as readtags -e prints it
  };
  std::vector<Declaration> declarations;
  for (const char* example : examples) {
    std::string text = read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/" + example);
    write_file(dir.file(example), text);
    arguments.push_back(example);
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
      ++number;
      std::istringstream words(line);
      std::string keyword, name;
      words >> keyword >> name;
      for (char& byte : keyword) byte = static_cast<char>(std::toupper(byte));
      for (char& byte : name) byte = static_cast<char>(std::toupper(byte));
      if ((keyword != "LABEL" && keyword != "PROCEDURE") || name.empty()) continue;
      declarations.push_back({name, name + "\t" + example + "\t" + std::to_string(number) +
                                        ";\"\tkind:" + (keyword == "LABEL" ? "l" : "p")});
    }
  }
  ASSERT_GT(declarations.size(), 50u);  // the examples declare many; none must be lost on the way
  ChildResult tagged = run_child(arguments, in_directory(dir.path()));
  ASSERT_EQ(tagged.status, 0) << tagged.errors;
  ChildOptions readtags = in_directory(dir.path());
  readtags.program = "/usr/bin/readtags";
  for (const Declaration& declaration : declarations) {
    SCOPED_TRACE(declaration.line);
    ChildResult found = run_child({"-e", "-t", "tags", declaration.name}, readtags);
    EXPECT_TRUE(contains(found.output, declaration.line + "\n")) << found.output;
  }
}

}  // namespace
