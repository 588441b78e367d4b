// End-to-end tests of the declarations file, tessavor.decl beside the checked files: what its
// entries declare, the bundled examples' file, and the errors of a file that is wrong or cannot
// be read.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// Both paths are fixed at build time by TESSAVOR_SOURCE_DIR and end in a slash, because the
// helpers below append a bare file name to them.
const std::string kExamples = std::string(TESSAVOR_SOURCE_DIR) + "/examples/";
const std::string kGolden = std::string(TESSAVOR_SOURCE_DIR) + "/tests/checks/golden/";
// This order is shared: golden_findings() joins the expected texts in it, check_examples() passes
// the names to the program in it, and the two results are compared as whole strings. An example
// added here also needs its .check file in the golden folder.
const char* const kExampleFiles[] = {"CLINIC.PRJ", "DEMO.PRJ", "NIGHTLY.PRJ", "OFFICE.PRJ",
                                     "SETUP.PRJ"};

// Uses of names that lie elsewhere, and one declaration of each.
const std::string kUses =
    "CALL PRINT\nJUMP HOST\nEXECUTE NEXT.PRJ\nTRANSFER done.prj\nCALL LIBPROC\nJUMP LIBLABEL\n";

TEST(CheckDeclarations, EntriesDeclareWhatLiesElsewhere) {
  const std::string kLibraryFindings =
      "A.PRJ:5:6: warning: CALL LIBPROC: no PROCEDURE declares LIBPROC [TSV103]\n"
      "A.PRJ:6:6: warning: JUMP LIBLABEL: no LABEL declares LIBLABEL [TSV102]\n";
  struct Case {
    const char* what;
    std::string declarations;
    std::string output;
  } cases[] = {
      {"every entry, in any letter case, with comments, blank lines and CR LF",
       "# printer library\r\nProcedure print\r\n\r\n  # the host\r\nLABEL HOST\r\n"
       "file NEXT.PRJ Done.Prj\r\nlibrary lib/shared.prj\r\n",
       ""},
      {"without the library", "procedure PRINT\nlabel HOST\nfile NEXT.PRJ DONE.PRJ\n",
       kLibraryFindings},
      {"an empty file", "",
       "A.PRJ:1:6: warning: CALL PRINT: no PROCEDURE declares PRINT [TSV103]\n"
       "A.PRJ:2:6: warning: JUMP HOST: no LABEL declares HOST [TSV102]\n"
       "A.PRJ:3:9: warning: EXECUTE NEXT.PRJ: no project file of that name beside this one "
       "[TSV201]\n"
       "A.PRJ:4:10: warning: TRANSFER DONE.PRJ: no project file of that name beside this one "
       "[TSV201]\n" +
           kLibraryFindings},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("A.PRJ"), kUses);
    std::filesystem::create_directory(dir.file("LIB"));
    // JUMP NOWHERE is a probe: no label declares NOWHERE, so checking the library for itself would
    // add a finding and break the comparison of the output. The folder and file are upper-cased
    // while the entry says lib/shared.prj, so the entry has to be found by its upper-cased name.
    write_file(dir.file("LIB/SHARED.PRJ"), "PROCEDURE LIBPROC\nLABEL LIBLABEL\nJUMP NOWHERE\n");
    write_file(dir.file("tessavor.decl"), c.declarations);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);  // the library itself is not checked
    EXPECT_EQ(result.errors, "");
    // Findings that include a warning end the run with 1; with nothing to report it ends with 0.
    EXPECT_EQ(result.status, c.output.empty() ? 0 : 1);
  }
}

// The file of a folder counts for the checked files of that folder only, and is found by its
// upper-cased name too.
TEST(CheckDeclarations, EachFolderHasItsOwn) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("sub"));
  // Both files hold the same jump, but only sub has a declarations file. The finding in A.PRJ
  // shows that the label does not reach the parent folder, and the silence about sub/B.PRJ shows
  // that it counts in its own.
  write_file(dir.file("A.PRJ"), "JUMP HOST\n");
  write_file(dir.file("sub/B.PRJ"), "JUMP HOST\n");
  write_file(dir.file("sub/TESSAVOR.DECL"), "label HOST\n");
  ChildResult result = run_child({"--check", "A.PRJ", "sub/B.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.output, "A.PRJ:1:6: warning: JUMP HOST: no LABEL declares HOST [TSV102]\n");
  EXPECT_EQ(result.status, 1);
}

// Builds the escaped half of an expected message; a count of zero or less gives an empty string.
std::string repeated(const std::string& text, int count) {
  std::string all;
  for (int i = 0; i < count; ++i) all += text;
  return all;
}

// A wrong entry is quoted escaped and at most 40 bytes long.
TEST(CheckDeclarations, AWrongFileIsAnErrorAtItsPlace) {
  struct Case {
    std::string declarations;
    // The place is that of the faulty word, not of the line: in "library A.PRJ NONE.PRJ" the first
    // library opens, and NONE.PRJ begins after 14 bytes, hence 1:15. The quoting limit counts
    // bytes before escaping: "Lab" and 37 escape bytes make 40, though each of the 37 is written
    // as four characters.
    std::string errors;
  } cases[] = {
      {"# fine\nlabel A\nlabels B\n",
       "tessavor.decl:3:1: error: unknown entry 'labels'; the entries are procedure, label, file, "
       "library, disable and project\n"},
      {"procedure\n", "tessavor.decl:1:1: error: procedure names nothing\n"},
      {"  disable \t\n", "tessavor.decl:1:3: error: disable names no code\n"},
      {"project yes\n", "tessavor.decl:1:9: error: project takes no name\n"},
      {"library A.PRJ NONE.PRJ\n",
       "tessavor.decl:1:15: error: library NONE.PRJ: cannot open: No such file or directory\n"},
      {"library LIBDIR\n",
       "tessavor.decl:1:9: error: library LIBDIR: cannot open: Is a directory\n"},
      {"lab\x01\t" + std::string(2, '\0'),
       "tessavor.decl:1:1: error: unknown entry 'lab\\x01'; the entries are procedure, label, "
       "file, library, disable and project\n"},
      {"label A\n  Lab" + std::string(1000, '\x1b') + "\n",
       "tessavor.decl:2:3: error: unknown entry 'Lab" + repeated("\\x1B", 37) +
           "...'; the entries are procedure, label, file, library, disable and project\n"},
      {std::string("library B.PRJ A") + '\0' + ".PRJ\n",
       "tessavor.decl:1:15: error: library A\\x00.PRJ: cannot open: its name holds a zero byte\n"},
      {"library BIG.PRJ\n",
       "tessavor.decl:1:9: error: library BIG.PRJ: too large: more than 16 MiB\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.declarations);
    TempDir dir;
    // HOST is declared in neither file, so either one would give a warning if it were checked;
    // that makes the empty output below meaningful. Two files are needed to see that the error is
    // not repeated for each.
    write_file(dir.file("A.PRJ"), "JUMP HOST\n");
    write_file(dir.file("B.PRJ"), "JUMP HOST\n");
    std::filesystem::create_directory(dir.file("LIBDIR"));
    write_file(dir.file("A"), "LABEL HOST\n");  // what a name cut at its zero byte would open
    write_file(dir.file("BIG.PRJ"), "LABEL HOST\n");
    // One byte over the limit, 16,777,217 in all. The file is written first because resize_file
    // needs an existing file, which it extends with zero bytes.
    std::filesystem::resize_file(dir.file("BIG.PRJ"), 16 * 1024 * 1024 + 1);  // sparse
    write_file(dir.file("tessavor.decl"), c.declarations);
    ChildResult result = run_child({"--check", "A.PRJ", "B.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.errors, c.errors);  // told once for the folder, whose files go unchecked
    EXPECT_EQ(result.output, "");
    // An error gives 2, apart from the 1 that warnings give.
    EXPECT_EQ(result.status, 2);
  }
}

TEST(CheckDeclarations, AFileThatCannotBeReadIsAnError) {
  struct Case {
    const char* what;
    // Puts the unreadable thing at the path of the declarations file, in a folder made for that
    // case. The lambdas capture nothing, so they convert to this plain pointer, and they return
    // void as ASSERT_EQ requires; a failed assertion there leaves only the lambda, and the run
    // still follows.
    void (*make)(const std::string& path);
    std::string errors;
  } cases[] = {
      {"a directory", [](const std::string& path) { std::filesystem::create_directory(path); },
       "tessavor: tessavor.decl: cannot open: Is a directory\n"},
      {"a FIFO, never waited for",
       [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       "tessavor: tessavor.decl: cannot open: not a regular file\n"},
      {"no read permission",
       [](const std::string& path) {
         // The text has to be written before the mode is cleared, since a file without write
         // permission could not be opened for writing afterwards.
         write_file(path, "label HOST\n");
         ::chmod(path.c_str(), 0);
       },
       "tessavor: tessavor.decl: cannot open: Permission denied\n"},
      {"over 16 MiB, refused unread",
       [](const std::string& path) {
         write_file(path, "label HOST\n");
         // The LL suffix keeps the product, 3,221,225,472, from overflowing a 32-bit int.
         std::filesystem::resize_file(path, 3LL * 1024 * 1024 * 1024);  // sparse
       },
       "tessavor: tessavor.decl: too large: more than 16 MiB\n"},
      {"16 MiB at most, read: its one word is quoted in part",
       [](const std::string& path) {
         write_file(path, "");
         // Exactly at the limit, so the file is read. It holds no blank or line break, which makes
         // it a single word starting at 1:1, of which the first 40 bytes are quoted.
         std::filesystem::resize_file(path, 16 * 1024 * 1024);  // sparse: zero bytes
       },
       "tessavor.decl:1:1: error: unknown entry '" + repeated("\\x00", 40) +
           "...'; the entries are procedure, label, file, library, disable and project\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Root may read a file whatever its mode, so the expected error would not come. The label is
    // turned into a string to compare its text rather than pointers; rewording the label in the
    // table means rewording it here.
    if (std::string(c.what) == "no read permission" && ::geteuid() == 0) continue;
    TempDir dir;
    write_file(dir.file("A.PRJ"), "JUMP HOST\n");
    c.make(dir.file("tessavor.decl"));
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(result.errors, c.errors);
    // The check does not fall back to running without declarations, which would report the jump to
    // HOST.
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 2);
  }
}

// The examples as bundled: each checked alone gives the findings of tests/checks/golden/.
std::string golden_findings() {
  // The texts are joined without a separator, so each golden file has to end with a line break or
  // two findings would merge into one line.
  std::string all;
  for (const char* file : kExampleFiles) all += read_file(kGolden + file + ".check");
  return all;
}

// A copy of the examples with `declarations` as their declarations file; the check of all.
ChildResult check_examples(const std::string& declarations) {
  TempDir dir;
  for (const char* file : kExampleFiles) write_file(dir.file(file), read_file(kExamples + file));
  write_file(dir.file("tessavor.decl"), declarations);
  std::vector<std::string> arguments{"--check"};
  arguments.insert(arguments.end(), std::begin(kExampleFiles), std::end(kExampleFiles));
  return run_child(arguments, in_directory(dir.path()));
}

// The golden lines that are notes, or warnings about `name`.
std::string notes_and_findings_of(const std::string& name) {
  std::string kept;
  for (const std::string& line : lines_of(golden_findings())) {
    bool about = false;
    for (const char* keyword : {"CALL ", "JUMP ", "EXECUTE ", "TRANSFER "}) {
      // The colon behind the name makes it match whole: with the name MENU, a line about "JUMP
      // MENU2:" is not taken.
      about = about || contains(line, ": warning: " + std::string(keyword) + name + ":");
    }
    if (about || contains(line, ": note: ")) kept += line + "\n";
  }
  return kept;
}

// examples/tessavor.decl leaves the bundled examples with notes alone, status 0; taking any one
// name out of it gives exactly that name's findings again, with their codes and columns.
TEST(CheckDeclarations, BundledExamplesEndWithZeroAndEachDeclarationCounts) {
  std::string declarations = read_file(kExamples + "tessavor.decl");
  ChildResult all = check_examples(declarations);
  // No finding is about a name spelt "(none)", so this expects the notes alone.
  EXPECT_EQ(all.output, notes_and_findings_of("(none)"));
  EXPECT_EQ(all.errors, "");
  EXPECT_EQ(all.status, 0);
  std::vector<std::string> lines = lines_of(declarations);
  int names = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::istringstream words(lines[i]);
    std::string entry;
    // Blank lines fail the extraction, which is tested first, so front() is called on a non-empty
    // word only.
    if (!(words >> entry) || entry.front() == '#') continue;
    std::vector<std::string> declared;
    // Every further word of the line is taken as a name, so a comment in the examples' file needs
    // a line of its own.
    for (std::string word; words >> word;) declared.push_back(word);
    for (const std::string& name : declared) {
      SCOPED_TRACE(name);
      ++names;
      std::string without;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        if (j != i) {
          without += lines[j] + "\n";
          continue;
        }
        std::string kept = entry;
        for (const std::string& other : declared) kept += other == name ? "" : " " + other;
        // From "label A B", dropping A leaves "label B". From "label A" only "label" would be
        // left, and an entry that names nothing is an error, so the whole line is omitted.
        if (kept != entry) without += kept + "\n";
      }
      ChildResult check = check_examples(without);
      EXPECT_EQ(check.output, notes_and_findings_of(name));
      // This catches a superfluous name: taking it out would leave just the notes, which the
      // comparison above accepts, but the status would be 0.
      EXPECT_EQ(check.status, 1);
    }
  }
  // Without this, a file that yields no names would let the loop pass having tested nothing.
  EXPECT_GT(names, 0);
}

}  // namespace
