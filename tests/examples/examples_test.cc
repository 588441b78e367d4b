// End-to-end tests of the bundled examples: the real program on a copy of each project file in
// examples/ writes the report committed beside it as NAME.XRJ.expected, apart from its time
// stamp.
#include <gtest/gtest.h>

#include <string>

#include "report/golden.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

const std::string kExamples = std::string(TESSAVOR_SOURCE_DIR) + "/examples/";
TEST(Examples, EveryExampleWritesItsExpectedReport) {
  struct Case {
    const char* project;  // in examples/, named on the command line as it stands
    const char* report;   // the report it writes; examples/ holds it as REPORT.expected
  } cases[] = {
      {"DEMO.PRJ", "DEMO.XRJ"},        // the worked example: a label, a variable, a parameter
      {"OFFICE.PRJ", "OFFICE.XRJ"},    // a large menu: every section, long line-number rows
      {"CLINIC.PRJ", "CLINIC.XRJ"},    // procedures declared after their calls, library calls
      {"NIGHTLY.PRJ", "NIGHTLY.XRJ"},  // executes and transfers, a jump into the application
      {"SETUP.PRJ", "SETUP.XRJ"},      // DOS commands, variables kept out of COMMAND lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.project);
    std::string project = read_file(kExamples + c.project);
    std::string expected = read_file(kExamples + c.report + ".expected");
    ASSERT_FALSE(project.empty());
    ASSERT_FALSE(expected.empty());
    TempDir dir;
    write_file(dir.file(c.project), project);

    ChildResult result = run_child({c.project}, in_directory(dir.path()));

    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find(std::string("Output Filename is:  ") + c.report + "\n"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(list_directory(dir.path()), std::string(c.project) + "\n" + c.report + "\n");
    std::string report = read_file(dir.file(c.report));
    EXPECT_TRUE(
        same_report(with_masked_stamp(report, c.project), with_masked_stamp(expected, c.project)));
  }
}

}  // namespace
