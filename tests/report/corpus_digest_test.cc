// The benchmark corpora, at sizes a test can run, against the reports and console output that
// the program wrote before its symbol table, listing and progress line were reworked for speed.
// Their reports run to megabytes, so the test keeps a 64-bit digest and the length of each
// instead of the files; any changed byte changes the digest.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "report/golden.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// FNV-1a: a digest whose value is fixed by its definition, the same on every machine.
std::uint64_t digest(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325ULL;
  for (char byte : bytes) {
    hash ^= static_cast<unsigned char>(byte);
    hash *= 0x100000001B3ULL;
  }
  return hash;
}

struct Recorded {
  const char* kind;  // make_corpus's kind
  int lines;         // below 100,000, so that no line-number row holds a number of six digits
  bool no_line_numbers;
  std::size_t report_size;  // the report with its time stamp masked
  std::uint64_t report_digest;
  std::size_t console_size;
  std::uint64_t console_digest;
};

// Written by the program as it was before the rework (a Release build of that version), with
// the same arguments and names as below.
constexpr Recorded kRecorded[] = {
    {"typical", 20000, false, 1676795, 0x5EB94501E98B816CULL, 9402, 0x274F099FBAC6D90BULL},
    {"typical", 20000, true, 1157695, 0xEB6151CCE45878E6ULL, 9356, 0xAE6FAC0D986F1FCBULL},
    {"report", 20000, false, 2505296, 0x368A31809D173832ULL, 9646, 0xAD3BA8234982476AULL},
    {"report", 20000, true, 1399394, 0xA63F41AFCEC36DBBULL, 9581, 0x238720A0F33B78B8ULL},
    {"ascending", 20000, false, 1757566, 0x3A480F6C7E013509ULL, 9329, 0x583F944182B3E3E4ULL},
    {"ascending", 20000, true, 1265565, 0x70CF19962F98AD63ULL, 9262, 0x8CCC7AF9D2631DD7ULL},
    {"shuffled", 20000, false, 1757566, 0x97C6E9ACA8E67C35ULL, 9477, 0x078F1A9CF58FA349ULL},
    {"shuffled", 20000, true, 1265565, 0x70CF19962F98AD63ULL, 9439, 0x74870608206F707BULL},
    {"dense", 5000, false, 1822841, 0x3296E0FD1319EB0AULL, 2529, 0xB746257C373398F1ULL},
    {"dense", 5000, true, 227798, 0x9EDAECB8383A9DFBULL, 2358, 0x0EE9D31EC405842BULL},
    {"long", 5000, false, 111561, 0x37BB2EBBB14930E9ULL, 5234, 0xE0BC46EBBC9595BAULL},
    {"long", 5000, true, 1700, 0x4D68CEABFB0BB819ULL, 4346, 0x40C2DB93D06FB7B1ULL},
    {"repeat", 20000, false, 552567, 0x43D14CFF0FE96020ULL, 7956, 0xA738EC089AEDC706ULL},
    {"repeat", 20000, true, 2471, 0xF3AD4CD8E2832759ULL, 6266, 0xDB80997BD8CFE2AAULL},
};

TEST(CorpusDigests, ReportsAndConsoleOutputStayByteForByte) {
  for (const Recorded& r : kRecorded) {
    SCOPED_TRACE(std::string(r.kind) + (r.no_line_numbers ? " /NL" : ""));
    TempDir dir;
    // Started as a child, not through a shell, so no path needs quoting on any platform.
    ChildOptions generator;
    generator.program = TESSAVOR_MAKE_CORPUS;
    ChildResult made =
        run_child({r.kind, std::to_string(r.lines), dir.file("CORPUS.PRJ")}, generator);
    ASSERT_EQ(made.status, 0) << made.output << made.errors;
    std::vector<std::string> arguments = {"CORPUS.PRJ"};
    if (r.no_line_numbers) arguments.push_back("/NL");
    ChildResult result = run_child(arguments, in_directory(dir.path()));
    ASSERT_EQ(result.status, 0) << result.output;
    std::string report = with_masked_stamp(read_file(dir.file("CORPUS.XRJ")), "CORPUS.PRJ");
    EXPECT_EQ(report.size(), r.report_size);
    EXPECT_EQ(digest(report), r.report_digest);
    EXPECT_EQ(result.output.size(), r.console_size);
    EXPECT_EQ(digest(result.output), r.console_digest);
  }
}

}  // namespace
