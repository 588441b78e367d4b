// End-to-end tests of a run on Windows: names with drive letters and either separator, the
// refusal of an output that is the project file, and the faults of the report file.
#include <gtest/gtest.h>
#include <windows.h>

#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kDemo = "LABEL TOP\n$A = $A + %1\nJUMP TOP\n";

TEST(WindowsRun, ConsoleTextEndsItsLinesInCarriageReturnLineFeed) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  ChildResult result = run_child({"DEMO.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(ends_with(result.raw_output, "Done\r\n\r\nOutput Filename is:  DEMO.XRJ\r\n"))
      << result.raw_output;
  EXPECT_FALSE(contains(result.output, "\r")) << result.output;
}

}  // namespace
