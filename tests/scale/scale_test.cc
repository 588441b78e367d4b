// Large and hostile project files run through the program: counts past 16 bits, long chains of
// ascending names, one huge line, every byte value and random bytes. Each run must finish with a
// complete report and exact figures.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kEndLine = "\r\n\r\n\r\n************ END OF REPORT ************\r\n";

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Runs the program on `bytes` as TEST.PRJ and returns the report, which must be complete.
std::string report_for(const std::string& bytes, const std::vector<std::string>& switches = {}) {
  TempDir dir;
  write_file(dir.file("TEST.PRJ"), bytes);
  std::vector<std::string> arguments = switches;
  arguments.push_back("TEST.PRJ");
  ChildResult result = run_child(arguments, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.output.substr(0, 500);
  EXPECT_EQ(result.signal, 0);
  std::string report = read_file(dir.file("TEST.XRJ"));
  EXPECT_TRUE(ends_with(report, kEndLine));
  return report;
}

// The names of the listing of all elements, in the order the report gives them.
std::vector<std::string> listed_names(const std::string& report) {
  std::vector<std::string> names;
  std::size_t at = report.find("ALPHA LISTING OF ALL ELEMENTS");
  std::size_t end = report.find("PROJECT FILE:   ", at);
  for (std::size_t line = report.find("\r\n", at); line < end;
       line = report.find("\r\n", line + 2)) {
    std::size_t colon = report.find(": ", line);
    if (colon >= end || colon - line > 12 || report[line + 2] != ' ') continue;
    std::size_t type = report.find(" : ", colon);
    std::string name = report.substr(colon + 2, type - colon - 2);
    names.push_back(name.substr(0, name.find_last_not_of(' ') + 1));
  }
  return names;
}

TEST(Scale, CountsPastSixteenBitsStayExact) {
  std::string file;
  for (int n = 1; n <= 100'000; ++n) {
    if (n == 40'000) {
      file += "LABEL FAR\n";
    } else if (n == 99'999) {
      file += "JUMP FAR\n";
    } else {
      file += "X = $V\n";
    }
  }
  std::string report = report_for(file);
  EXPECT_TRUE(contains(report, "Total Lines Read  : 100000\r\n"));
  EXPECT_TRUE(contains(
      report, "                       1 Variables Used   -- 99998 Variable References\r\n"));
  EXPECT_TRUE(contains(report,
                       "   2: FAR                           : LABEL & JUMPS\r\n    >40000"
                       "40000"
                       "99999\r\n"));
  EXPECT_TRUE(contains(report, "99998: $V                            : VARIABLE\r\n"));
  // The last row of $V: 99998 occurrences are 7142 full rows and one of ten fields, the last
  // of which is line 100000, six digits wide and set off from the line before it by a blank.
  EXPECT_TRUE(contains(report,
                       "99997"
                       "99998"
                       " 100000\r\n"));
}

TEST(Scale, AscendingNamesListInByteOrder) {
  std::string file;
  char line[32];
  for (int n = 0; n < 200'000; ++n) {
    std::snprintf(line, sizeof line, "LABEL L%06d\n", n);
    file += line;
  }
  std::string report = report_for(file, {"/NL"});
  EXPECT_TRUE(contains(report, "Total # of Symbols: 200000\r\n"));
  std::vector<std::string> names = listed_names(report);
  ASSERT_EQ(names.size(), 200'000u);
  EXPECT_EQ(names.front(), "L000000");
  EXPECT_EQ(names.back(), "L199999");
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

TEST(Scale, HugeLineWithoutLineFeedIsReadInPieces) {
  std::string file;
  while (file.size() < 10u * 1024 * 1024) file += "$WORD ";
  file.resize(10u * 1024 * 1024);
  std::string report = report_for(file, {"/NL"});
  // 10,485,760 bytes in pieces of 254 make 41,283 lines.
  EXPECT_TRUE(contains(report, "Total Lines Read  : 41283\r\n"));
  EXPECT_TRUE(contains(report, ": $WORD                         : VARIABLE\r\n"));
}

// The columns of a check in characters count each byte of a line once, however many names the
// line holds: a line of 8 MiB with a jump in each of its pieces is checked in a few seconds, in
// display columns as in bytes, and all-ASCII text gives the same columns either way.
TEST(Scale, HugeLineIsCountedOnceInDisplayColumns) {
  std::string piece = "JUMP X";
  piece.resize(254, ' ');
  std::string file;
  while (file.size() < 8u * 1024 * 1024) file += piece;
  file += '\n';
  TempDir dir;
  write_file(dir.file("LONG.PRJ"), file);
  ChildResult in_bytes = run_child({"--check", "LONG.PRJ"}, in_directory(dir.path()));
  auto start = std::chrono::steady_clock::now();
  ChildResult in_display =
      run_child({"--check", "--column-unit=display", "LONG.PRJ"}, in_directory(dir.path()));
  std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(in_display.status, 1);
  EXPECT_EQ(in_display.output.size(), in_bytes.output.size());
  EXPECT_TRUE(in_display.output == in_bytes.output);  // 33,027 lines: no diff printed
  // The last of 33,027 pieces of 254 bytes begins at byte 8,388,604.
  EXPECT_TRUE(ends_with(in_bytes.output,
                        "LONG.PRJ:1:8388610: warning: JUMP X: no LABEL declares "
                        "X [TSV102]\n"));
  EXPECT_LT(took.count(), 30.0) << "counted from the line's start for each name";
}

TEST(Scale, EveryByteValueInALine) {
  std::string ascending = "$A ";
  std::string descending = "$Z";
  for (int byte = 0; byte < 256; ++byte) {
    ascending += static_cast<char>(byte);
    descending += static_cast<char>(255 - byte);
  }
  struct Case {
    const char* what;
    std::string bytes;
    std::string lines_read;  // a line feed splits the line; Ctrl-Z ends the data
    std::string entry;
    const char* symbols;  // the descending bytes hold "%$" and "$#", which name "%$" and "$"
  } cases[] = {
      {"ascending", ascending, "2", "   1: $A                            : VARIABLE\r\n", "1"},
      {"descending", descending, "1", "   1: $Z                            : VARIABLE\r\n", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string report = report_for(c.bytes);
    EXPECT_TRUE(contains(report, "Total Lines Read  :    " + c.lines_read + "\r\n"));
    EXPECT_TRUE(contains(report, c.entry));
    // No byte above 127 or control byte makes a symbol of its own.
    EXPECT_TRUE(contains(report, std::string("Total # of Symbols:    ") + c.symbols + "\r\n"));
  }
}

// The number of lines the reader makes of `bytes`: carriage returns dropped, Ctrl-Z ends the
// data, and a piece ends at a line feed or after 254 bytes.
std::int64_t expected_lines(const std::string& bytes) {
  std::int64_t lines = 0, length = 0;
  for (char byte : bytes) {
    if (byte == '\r') continue;
    if (byte == '\x1A') break;
    if (++length == 254 || byte == '\n') {
      ++lines;
      length = 0;
    }
  }
  return lines + (length > 0 ? 1 : 0);
}

TEST(Scale, RandomBytes) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    std::string file(1 << 20, '\0');
    for (char& byte : file) byte = static_cast<char>(random() & 0xFF);
    // The first round keeps its Ctrl-Z bytes and ends at the first; the others are read whole.
    if (round > 0) std::replace(file.begin(), file.end(), '\x1A', 'Z');
    std::string report =
        report_for(file, round == 2 ? std::vector<std::string>{"/NL"} : std::vector<std::string>{});
    char lines[64];
    std::snprintf(lines, sizeof lines, "Total Lines Read  : %4lld\r\n",
                  static_cast<long long>(expected_lines(file)));
    EXPECT_TRUE(contains(report, lines));
  }
}

}  // namespace
