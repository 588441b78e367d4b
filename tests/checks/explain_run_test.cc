// End-to-end tests of --explain and of the command lines that --format and --explain refuse.
#include <gtest/gtest.h>

#include "checks/check_fixture.h"
#include "checks/code_pages.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// Every code has a page, which --explain prints in any letter case, and the page's example,
// as a project file, gives that code.
TEST(ExplainRun, EveryPageExplainsItsCodeWithAnExampleThatGivesIt) {
  // The loop runs over the table of pages itself, so a page added there is tested without a change
  // here.
  for (const CodePage& page : code_pages()) {
    SCOPED_TRACE(page.code);
    std::string lower = page.code;
    // std::tolower is defined only for values of unsigned char and EOF, and a plain char may be
    // negative, hence the inner cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string& code : {std::string(page.code), lower}) {
      ChildResult explained = run_child({"--explain", code});
      EXPECT_EQ(explained.status, 0);
      EXPECT_EQ(explained.errors, "");
      std::string severity = page.severity == Severity::warning ? "warning" : "note";
      // Searching backwards from position 0 can match only at the very start, so 0 means that the
      // output begins with this heading. The heading has the code as the table spells it, even
      // when it was asked for in lower case.
      EXPECT_EQ(explained.output.rfind(
                    std::string(page.code) + ": " + page.title + " (" + severity + ")\n\n", 0),
                0u)
          << explained.output;
      // The page has to show both ways to silence the finding, each as an indented line of its
      // own: the remark in a project file, which carries a reason, and the entry of the
      // declarations file, which does not.
      EXPECT_TRUE(contains(explained.output,
                           std::string("\n    ' tessavor disable=") + page.code + " REASON\n"));
      EXPECT_TRUE(contains(explained.output, std::string("\n    disable ") + page.code + "\n"));
    }
    TempDir dir;
    // A byte-order mark cannot be shown on a page: the page says the example is saved with it.
    std::string mark = std::string(page.code) == "TSV202" ? "\xEF\xBB\xBF" : "";
    write_file(dir.file("A.PRJ"), mark + page.example);
    ChildResult checked = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    // One line with the code is enough; an example may give other findings as well, so neither the
    // whole output nor the status is compared.
    EXPECT_NE(lines_with_code(checked.output, page.code), "") << checked.output;
  }
}

TEST(ExplainRun, WrongCommandLinesAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    // The full text of standard error. The list of codes is spelt out in it, so a new code changes
    // these expectations. "--explain=" supplies an empty code and is told that it is unknown,
    // while a bare "--explain" lacks its value. Format names are matched in lower case only,
    // unlike codes.
    std::string errors;
  } cases[] = {
      {{"--explain", "TSV999"},
       "tessavor: no finding has the code 'TSV999'; the codes are TSV101, TSV102, TSV103, "
       "TSV104, TSV105, TSV106, TSV107, TSV108, TSV201, TSV202, TSV203, TSV301, TSV302, TSV401, "
       "TSV402\n"},
      {{"--explain="},
       "tessavor: no finding has the code ''; the codes are TSV101, TSV102, "
       "TSV103, TSV104, TSV105, TSV106, TSV107, TSV108, TSV201, TSV202, TSV203, TSV301, "
       "TSV302, TSV401, TSV402\n"},
      {{"--explain"}, "tessavor: option '--explain' needs a code (see tessavor --help)\n"},
      {{"--explain", "TSV101", "A.PRJ"},
       "tessavor: --explain takes one code and no other option or file (see tessavor --help)\n"},
      {{"--check", "--explain=TSV101", "A.PRJ"},
       "tessavor: --explain takes one code and no other option or file (see tessavor --help)\n"},
      {{"--check", "A.PRJ", "--format"},
       "tessavor: option '--format' needs gcc, json or sarif (see tessavor --help)\n"},
      {{"--check", "--format=xml", "A.PRJ"},
       "tessavor: unknown format 'xml'; the formats are gcc, json and sarif\n"},
      {{"--check", "--format", "JSON", "A.PRJ"},
       "tessavor: unknown format 'JSON'; the formats are gcc, json and sarif\n"},
      {{"--format=json", "A.PRJ"},
       "tessavor: --format works with --check only (see tessavor --help)\n"},
      {{"--tags", "--format=json", "A.PRJ"},
       "tessavor: --format works with --check only (see tessavor --help)\n"},
  };
  for (const Case& c : cases) {
    std::string joined;
    // The brackets show where each argument ends, so that a value given behind a blank and one
    // given behind "=" can be told apart in a failure.
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    TempDir dir;
    // The undeclared X would give a warning if a check ran, so the empty output shows that the
    // command line was refused before any checking.
    write_file(dir.file("A.PRJ"), "JUMP X\n");
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(list_directory(dir.path()), "A.PRJ\n");  // no report, no tags
  }
}

// --format gcc, in both spellings, is the default's lines; a later --format counts.
TEST(ExplainRun, FormatGccIsTheDefault) {
  TempDir dir;
  write_file(dir.file("A.PRJ"), "JUMP X\nLABEL L\n");
  // This output is first compared with literal text, one warning and one note, and then serves as
  // the reference for the other spellings.
  ChildResult plain = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(plain.output,
            "A.PRJ:1:6: warning: JUMP X: no LABEL declares X [TSV102]\n"
            "A.PRJ:2:7: note: LABEL L: no JUMP goes to L [TSV301]\n");
  // The first list names its type so that the element type of the outer braces can be deduced; the
  // others convert to it. The cases cover the value as a separate argument, the option ahead of
  // --check, and json overridden by a later gcc.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--check", "--format", "gcc", "A.PRJ"},
        {"--format=gcc", "--check", "A.PRJ"},
        {"--check", "--format=json", "--format=gcc", "A.PRJ"}}) {
    ChildResult result = run_child(arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, plain.output);
    EXPECT_EQ(result.status, 1);
  }
}

}  // namespace
