// End-to-end tests of --column-unit: the columns of --check and --refs in bytes, UTF-16 code
// units and display columns, on lines with tabs, a byte-order mark, carriage returns, characters
// of each UTF-8 size, a byte that is not UTF-8 and a line read in two pieces.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEuros = [] {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xE2\x82\xAC";  // the piece's end cuts the 85th
  return text;
}();

const std::string kLines = std::string("\xEF\xBB\xBF\tJUMP \xC3\xA9T\n") +  // 1: mark, tab, é
                           "\xE9\tJUMP A\r\n" +               // 2: a Latin-1 byte, CR LF
                           "\xF0\x9F\x98\x80 JUMP B\n" +      // 3: beyond U+FFFF
                           kEuros + " JUMP C\n" +             // 4: 300 bytes first
                           "\tCALL\n" +                       // 5: where the name would stand
                           "\r\tJUMP D\n" +                   // 6: a carriage return first
                           "\t' tessavor disable=TSV103\n" +  // 7: a suppression's code
                           "JUMP E\n";

// The findings of kLines with the columns of lines 1 to 7.
std::string findings_at(const char* c1, const char* c2, const char* c3, const char* c4,
                        const char* c5, const char* c6, const char* c7) {
  auto at = [](int line, const char* column) {
    return "COLS.PRJ:" + std::to_string(line) + ":" + column + ": ";
  };
  return "COLS.PRJ:1:1: note: the file begins with a UTF-8 byte-order mark, which is read as part "
         "of its first line [TSV202]\n" +
         at(1, c1) + "warning: JUMP \xC3\xA9T: no LABEL declares \xC3\xA9T [TSV102]\n" + at(2, c2) +
         "warning: JUMP A: no LABEL declares A [TSV102]\n" + at(3, c3) +
         "warning: JUMP B: no LABEL declares B [TSV102]\n" + at(4, c4) +
         "warning: JUMP C: no LABEL declares C [TSV102]\n" + at(5, c5) +
         "warning: CALL with no name behind it records nothing [TSV101]\n" + at(6, c6) +
         "warning: JUMP D: no LABEL declares D [TSV102]\n" + at(7, c7) +
         "note: the suppression of TSV103 silences nothing [TSV402]\n" +
         "COLS.PRJ:8:6: warning: JUMP E: no LABEL declares E [TSV102]\n";
}

TEST(ColumnUnitRun, CheckCountsColumnsInTheUnitAskedFor) {
  struct Case {
    std::vector<std::string> options;
    std::string output;
    std::string reference;  // --refs C
  } cases[] = {
      {{}, findings_at("7", "8", "11", "307", "6", "8", "21"), "COLS.PRJ:4:307: jump\n"},
      {{"--column-unit=byte"},
       findings_at("7", "8", "11", "307", "6", "8", "21"),
       "COLS.PRJ:4:307: jump\n"},
      {{"--column-unit=utf-16"},
       findings_at("7", "8", "9", "107", "6", "8", "21"),
       "COLS.PRJ:4:107: jump\n"},
      {{"--column-unit=display"},
       findings_at("14", "14", "8", "107", "13", "14", "28"),
       "COLS.PRJ:4:107: jump\n"},
  };
  TempDir dir;
  write_file(dir.file("COLS.PRJ"), kLines);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "no option" : c.options[0]);
    std::vector<std::string> check = c.options;
    check.insert(check.begin(), "--check");
    check.push_back("COLS.PRJ");
    ChildResult result = run_child(check, in_directory(dir.path()));
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
    std::vector<std::string> refs = c.options;
    refs.insert(refs.begin(), {"--refs", "C"});
    refs.push_back("COLS.PRJ");
    ChildResult references = run_child(refs, in_directory(dir.path()));
    EXPECT_EQ(references.output, c.reference);
    EXPECT_EQ(references.status, 0);
  }
}

TEST(ColumnUnitRun, WrongUnitsAndOtherRunsAreRefused) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  } cases[] = {
      {{"--check", "--column-unit=utf16", "COLS.PRJ"},
       "tessavor: option '--column-unit' needs byte, utf-16 or display (see tessavor --help)\n"},
      {{"--check", "--column-unit=", "COLS.PRJ"},
       "tessavor: option '--column-unit' needs byte, utf-16 or display (see tessavor --help)\n"},
      {{"--tags", "--column-unit=byte", "COLS.PRJ"},
       "tessavor: --column-unit works with --check or --refs only (see tessavor --help)\n"},
      {{"--column-unit=display", "COLS.PRJ"},
       "tessavor: --column-unit works with --check or --refs only (see tessavor --help)\n"},
  };
  TempDir dir;
  write_file(dir.file("COLS.PRJ"), "JUMP X\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, c.error);
    EXPECT_EQ(result.status, 2);
    EXPECT_FALSE(file_exists(dir.file("COLS.XRJ")));
    EXPECT_FALSE(file_exists(dir.file("tags")));
  }
}

}  // namespace
