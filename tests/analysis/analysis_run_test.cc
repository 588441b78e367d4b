// A project file analysed by the real program: the totals that its report prints.
#include <gtest/gtest.h>

#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

// Runs the program on a small project file in a temporary directory and looks for the expected
// totals in the report it writes there. The input mixes guarded, repeated and nameless statements,
// so each total shows what is counted and what is not.
TEST(AnalysisThroughTheProgram, ReportTotalsOfEveryKindOfStatement) {
  TempDir dir;
  write_file(dir.file("MENU.PRJ"),
             "' The menu of the day\r\n"
             "   call Greet\r\n"
             "LABEL top\r\n"
             "$Choice = %1\r\n"
             "MENU Pick $Choice\r\n"
             "JUMP TOP\r\n"
             "PROCEDURE GREET\r\n"
             "MESSAGE Call HOME $X\r\n"
             "EXECUTE NEXT.PRJ %1 %2\r\n"
             "command copy $choice a:\r\n"
             "TRANSFER next.prj\r\n"
             "label\r\n"
             "COMMENT");
  ChildResult result = run_child({"MENU.PRJ"}, in_directory(dir.path()));
  // A failed run stops the test here and shows the program's output, before the report is read.
  ASSERT_EQ(result.status, 0) << result.output;
  std::string report = read_file(dir.file("MENU.XRJ"));
  const char* totals[] = {
      "Total Lines Read  :   13\r\n",
      "                       1 Variables Used   --    1 Variable References\r\n",
      "                       2 Parameters Used  --    3 Parameter References\r\n",
      "                       1 Procedures Named --    1 Procedure Calls\r\n",
      "                       2 Execute or Transfer Commands\r\n",
      "                       1 Labels Named     --    1 Jumps to Labels\r\n",
      "                       1 DOS COMMAND Calls\r\n",
      "Total # of Symbols:    7\r\n",
  };
  for (const char* line : totals) {
    EXPECT_NE(report.find(line), std::string::npos) << "missing: " << line << "in\n" << report;
  }
}

}  // namespace
