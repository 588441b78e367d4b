// Tests of the report's temporary file on Windows: named after its report beside it, moved into
// place when committed, gone when discarded, and the earlier report kept until the move.
#include <gtest/gtest.h>
#include <io.h>

#include "platform/report_file.h"
#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";

TEST(WindowsReportFile, TheTemporaryFileIsNamedAfterItsReportAndGoesEitherWay) {
  struct Case {
    const char* what;
    bool commit;
    std::string listing_after;
    std::string report_after;
  } cases[] = {
      {"committed", true, "DEMO.XRJ\n", "new report\r\n"},
      {"discarded", false, "DEMO.XRJ\n", kEarlier},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.XRJ"), kEarlier);
    std::optional<ReportFile> report = create_report_file(dir.file("DEMO.XRJ"));
    ASSERT_TRUE(report.has_value());
    const std::string mark = ".DEMO.XRJ.tessavor-";
    EXPECT_EQ(report->temp_name.rfind(mark, 0), 0u) << report->temp_name;
    EXPECT_EQ(report->temp_name.size(), mark.size() + 6) << report->temp_name;
    EXPECT_EQ(list_directory(dir.path()), report->temp_name + "\nDEMO.XRJ\n");
    ASSERT_EQ(::_write(report->fd, "new report\r\n", 12), 12);
    if (c.commit) {
      EXPECT_TRUE(commit_report_file(*report));
    } else {
      discard_report_file(*report);
    }
    EXPECT_EQ(list_directory(dir.path()), c.listing_after);
    EXPECT_EQ(read_file(dir.file("DEMO.XRJ")), c.report_after);
  }
}

}  // namespace
