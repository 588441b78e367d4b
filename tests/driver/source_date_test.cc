// Tests of the reading of SOURCE_DATE_EPOCH, the report time stamp fixed by the user.
#include "driver/source_date.h"

#include <gtest/gtest.h>

#include <string>

#include "report/report.h"

namespace {

TEST(SourceDate, ReadsSecondsSinceTheEpochAsUniversalTime) {
  struct Case {
    const char* text;
    const char* stamp;  // the report's time stamp, or empty when the text is refused
  } cases[] = {
      {"0", "Thu Jan 01 00:00:00 1970"},
      {"1700000000", "Tue Nov 14 22:13:20 2023"},
      {"951782400", "Tue Feb 29 00:00:00 2000"},  // a leap day
      {"1709251199", "Thu Feb 29 23:59:59 2024"},
      {"0000000086399", "Thu Jan 01 23:59:59 1970"},
      {"253402300799", "Fri Dec 31 23:59:59 9999"},  // the last second with a four-digit year
      {"253402300800", ""},
      {"99999999999999999999999", ""},
      {"", ""},
      {"-1", ""},
      {"+1", ""},
      {" 1", ""},
      {"1 ", ""},
      {"12x", ""},
      {"1.5", ""},
      {"0x10", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::tm time{};
    time.tm_year = 77;
    bool read = read_source_date(c.text, time);
    EXPECT_EQ(read, *c.stamp != '\0');
    if (read) {
      EXPECT_EQ(format_time_stamp(time), std::string(c.stamp) + "\n");
    } else {
      EXPECT_EQ(time.tm_year, 77);  // left alone
    }
  }
}

}  // namespace
