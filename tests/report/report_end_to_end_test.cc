// End-to-end tests of the report: the real program on a copy of examples/DEMO.PRJ writes the
// golden report, apart from its time stamp.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/golden.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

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
    EXPECT_TRUE(same_report(with_masked_stamp(report, "DEMO.PRJ"),
                            with_masked_stamp(read_golden(c.golden), "DEMO.PRJ")));
  }
}

}  // namespace
