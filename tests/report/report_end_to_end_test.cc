// End-to-end tests of the report: the real program on a copy of examples/DEMO.PRJ writes the
// golden report, apart from its time stamp.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "report/golden.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

const std::string kStampLead = " --- AS OF ";

// The report with the time stamp of its header line replaced by a fixed mark. Fails the test
// when the header has no stamp of the usual shape.
std::string with_masked_stamp(std::string report) {
  std::size_t at = report.find(kStampLead);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return report;
  std::size_t start = at + kStampLead.size();
  std::string stamp = report.substr(start, 26);
  EXPECT_TRUE(std::regex_match(
      stamp, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                        "[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\r\n")))
      << stamp;
  return report.replace(start, 24, "<time stamp>");
}

TEST(ReportEndToEnd, DemoProjectMatchesGolden) {
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    const char* golden;
  } cases[] = {
      {"with line numbers", {"DEMO.PRJ"}, "DEMO.XRJ"},
      {"without line numbers, name typed in small letters", {"demo.prj", "/nl"}, "DEMO_NL.XRJ"},
  };
  std::string demo = read_file(std::string(TESSAVOR_SOURCE_DIR) + "/examples/DEMO.PRJ");
  ASSERT_FALSE(demo.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), demo);
    ChildResult result = run_child(c.arguments, in_directory(dir.path()));
    ASSERT_EQ(result.status, 0) << result.output;
    std::string report = read_file(dir.file("DEMO.XRJ"));
    EXPECT_TRUE(same_report(with_masked_stamp(report), with_masked_stamp(read_golden(c.golden))));
  }
}

}  // namespace
