// End-to-end tests of the findings' codes: a small file that gives each code, with its line, and
// the manual page that lists them all.
#include <gtest/gtest.h>

#include <set>

#include "checks/check_fixture.h"
#include "checks/code_pages.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

TEST(CheckCodes, EachCodeHasItsFixture) {
  struct Case {
    const char* code;
    std::string project;  // A.PRJ
    std::string lines;    // those of the code
  } cases[] = {
      {"TSV101", "JUMP \n",
       "A.PRJ:1:6: warning: JUMP with no name behind it records nothing [TSV101]\n"},
      {"TSV102", "  JUMP X\n", "A.PRJ:1:8: warning: JUMP X: no LABEL declares X [TSV102]\n"},
      {"TSV103", "\tCALL P\n", "A.PRJ:1:7: warning: CALL P: no PROCEDURE declares P [TSV103]\n"},
      {"TSV104", "LABEL L\nLABEL L\nJUMP L\n",
       "A.PRJ:2:7: warning: LABEL L: L is already declared on line 1 [TSV104]\n"},
      {"TSV105", "LABEL X\nPROCEDURE X\n",
       "A.PRJ:2:11: warning: PROCEDURE X: X is already declared as a LABEL on line 1 [TSV105]\n"},
      {"TSV106", "PROCEDURE X\nLABEL X\n",
       "A.PRJ:2:7: warning: LABEL X: X is already declared as a PROCEDURE on line 1 [TSV106]\n"},
      {"TSV107", "CALL X\nJUMP X\n",
       "A.PRJ:2:6: warning: JUMP X: X is also named by a CALL, on line 1 [TSV107]\n"},
      {"TSV108", "JUMP X\nCALL X\n",
       "A.PRJ:2:6: warning: CALL X: X is also named by a JUMP, on line 1 [TSV108]\n"},
      {"TSV201", "IF $A = 1 EXECUTE GONE.PRJ\n",
       "A.PRJ:1:19: warning: EXECUTE GONE.PRJ: no project file of that name beside this one "
       "[TSV201]\n"},
      // The mark is read as text of the first line, so its LABEL is not seen: the JUMP warns.
      {"TSV202", "\xEF\xBB\xBFLABEL A\nJUMP A\n",
       "A.PRJ:1:1: note: the file begins with a UTF-8 byte-order mark, which is read as part of "
       "its first line [TSV202]\n"},
      {"TSV203", "LABEL \xC3\x89\nJUMP \xC3\x89\n",
       "A.PRJ:1:7: note: LABEL \xC3: the name ends at the byte 0x89, which counts as a blank "
       "[TSV203]\n"
       "A.PRJ:2:6: note: JUMP \xC3: the name ends at the byte 0x89, which counts as a blank "
       "[TSV203]\n"},
      {"TSV301", "LABEL A\n", "A.PRJ:1:7: note: LABEL A: no JUMP goes to A [TSV301]\n"},
      {"TSV302", "PROCEDURE P\n", "A.PRJ:1:11: note: PROCEDURE P: no CALL calls P [TSV302]\n"},
      {"TSV401", "' tessavor disable=TSV102,TSV000\nJUMP X\n",
       "A.PRJ:1:27: warning: unknown code TSV000 [TSV401]\n"},
      {"TSV402", "' tessavor disable=TSV102\nLABEL A\nJUMP A\n",
       "A.PRJ:1:20: note: the suppression of TSV102 silences nothing [TSV402]\n"},
  };
  std::set<std::string> covered;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    TempDir dir;
    write_file(dir.file("A.PRJ"), c.project);
    ChildResult result = run_child({"--check", "A.PRJ"}, in_directory(dir.path()));
    EXPECT_EQ(lines_with_code(result.output, c.code), c.lines) << result.output;
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, contains(result.output, ": warning: ") ? 1 : 0);
    covered.insert(c.code);
  }
  for (const CodePage& code : code_pages()) EXPECT_EQ(covered.count(code.code), 1u) << code.code;
}

// The manual page lists every code with its line, and the help points to it.
TEST(CheckCodes, ManualPageListsEveryCode) {
  std::string page = read_file(std::string(TESSAVOR_SOURCE_DIR) + "/man/tessavor.1");
  std::set<std::string> codes;
  for (const CodePage& code : code_pages()) {
    SCOPED_TRACE(code.code);
    EXPECT_TRUE(codes.insert(code.code).second);  // never two findings with one code
    EXPECT_TRUE(contains(page, std::string(".B ") + code.code + "\n" + code.title)) << code.code;
  }
  ChildResult help = run_child({"--help"});
  EXPECT_TRUE(ends_with(help.output, "listed in the manual page tessavor(1): man tessavor\n"))
      << help.output;
}

}  // namespace
