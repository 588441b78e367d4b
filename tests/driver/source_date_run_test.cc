// End-to-end tests of runs with SOURCE_DATE_EPOCH, the report time stamp fixed by the user.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "driver/messages.h"
#include "report/banner.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// The time stamp the report of DEMO.PRJ shows, from its header line.
std::string stamp_of(const std::string& report) {
  // A report without the marker gives an empty string, so a caller's comparison fails instead of
  // the search throwing.
  std::size_t at = report.find(" --- AS OF ");
  if (at == std::string::npos) return std::string();
  at += std::string(" --- AS OF ").size();
  // The stamp ends at the carriage return of the header line. Were there none, the count would be
  // huge and substr would stop at the end of the report.
  return report.substr(at, report.find('\r', at) - at);
}

TEST(SourceDate, FixesTheReportsTimeStamp) {
  struct Case {
    const char* what;
    const char* value;  // SOURCE_DATE_EPOCH, or null for none
    // POSIX zones count hours west of Greenwich, so JST-9 is nine hours ahead: local time would
    // show Wed Nov 15 07:13:20 2023, and EST5 would put second 0 in 1969.
    const char* zone;   // TZ
    const char* stamp;
  } cases[] = {
      {"in universal time", "1700000000", "UTC0", "Tue Nov 14 22:13:20 2023"},
      {"whatever the local time zone", "1700000000", "JST-9", "Tue Nov 14 22:13:20 2023"},
      {"the first second", "0", "EST5", "Thu Jan 01 00:00:00 1970"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reports[2];
    for (std::string& report : reports) {
      // A fresh directory for each run, so the second cannot find the first one's report.
      TempDir dir;
      write_file(dir.file("DEMO.PRJ"), "LABEL TOP\n$A = $A + %1\nJUMP TOP\n");
      ChildOptions options = in_directory(dir.path());
      // Copied out so that the closure holds the pointers themselves, not a reference to the
      // loop's case.
      const char* value = c.value;
      const char* zone = c.zone;
      options.before_exec = [value, zone] {
        ::setenv("SOURCE_DATE_EPOCH", value, 1);
        ::setenv("TZ", zone, 1);
      };
      ChildResult result = run_child({"DEMO.PRJ"}, options);
      EXPECT_EQ(result.status, 0) << result.output;
      report = read_file(dir.file("DEMO.XRJ"));
    }
    EXPECT_EQ(stamp_of(reports[0]), c.stamp);
    EXPECT_EQ(reports[0], reports[1]);  // two runs, the same bytes
  }
}

TEST(SourceDate, AnEmptyValueLeavesTheClock) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), "LABEL TOP\n");
  ChildOptions options = in_directory(dir.path());
  options.before_exec = [] { ::setenv("SOURCE_DATE_EPOCH", "", 1); };
  ChildResult result = run_child({"DEMO.PRJ"}, options);
  EXPECT_EQ(result.status, 0) << result.output;
  std::string stamp = stamp_of(read_file(dir.file("DEMO.XRJ")));
  // "Thu Jan 01 00:00:00 1970" has 24 characters; a missing stamp would have 0.
  EXPECT_EQ(stamp.size(), 24u) << stamp;
  // This stamp would mean that the empty value was read as zero.
  EXPECT_NE(stamp, "Thu Jan 01 00:00:00 1970");
}

// A value that is not a time ends the run before anything is read or written, and the input is
// left unread.
TEST(SourceDate, AWrongValueEndsTheRunAtOnce) {
  const std::string banner = std::string(kBannerLead) + std::string(kTitleLine) +
                             std::string(kNoticeLine) + std::string(kContactLine) +
                             std::string(kVersionLine);
  // The last value is one second past the year 9999.
  for (const char* value : {"yesterday", "-1", "1.5", "253402300800"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), "LABEL TOP\n");
    write_file(dir.file("DEMO.XRJ"), "an earlier report\r\n");
    ChildOptions options = in_directory(dir.path(), "DEMO.PRJ\n");
    options.program = "/bin/sh";
    options.before_exec = [value] { ::setenv("SOURCE_DATE_EPOCH", value, 1); };
    // The shell takes the operand after the command string as $0, here the program. Program and
    // cat share one standard input, so cat prints whatever the program did not consume.
    ChildResult result =
        run_child({"-c", "\"$0\"; echo \"[status $?]\"; cat", TESSAVOR_BINARY}, options);
    EXPECT_EQ(result.output, banner + kBadSourceDate + "[status 1]\nDEMO.PRJ\n");
    EXPECT_EQ(read_file(dir.file("DEMO.XRJ")), "an earlier report\r\n");
    // An exact listing also shows that no extra file stays behind.
    EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
  }
}

}  // namespace
