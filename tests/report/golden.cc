// Golden file access and a line-oriented report comparison.
#include "report/golden.h"

#include <algorithm>
#include <cstdio>
#include <regex>

#include "report/report_texts.h"
#include "support/temp_dir.h"

namespace {

// One line of a report, up to and including its line feed, with every control byte shown.
std::string visible_line(const std::string& text, std::size_t start) {
  std::string shown;
  for (std::size_t i = start; i < text.size(); ++i) {
    unsigned char byte = static_cast<unsigned char>(text[i]);
    if (byte == '\r') {
      shown += "\\r";
    } else if (byte == '\n') {
      shown += "\\n";
      break;
    } else if (byte < 0x20 || byte >= 0x7f) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      shown += escaped;
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return start >= text.size() ? std::string("(end of file)") : "\"" + shown + "\"";
}

}  // namespace

std::string read_golden(const std::string& name) {
  std::string path = std::string(TESSAVOR_SOURCE_DIR) + "/tests/report/golden/" + name;
  std::string bytes = read_file(path);
  EXPECT_FALSE(bytes.empty()) << "cannot read " << path;
  return bytes;
}

const std::string kHeaderLead = "PROJECT FILE:       ";
const std::string kStampLead = " --- AS OF ";
constexpr std::size_t kStampLength = kTimeStampLength - 1;  // less its line feed

// The report with the time stamp of its header line replaced by a fixed mark. Fails the test
// when the header line is missing or its stamp is not of the usual shape, CR LF included.
std::string with_masked_stamp(std::string report, const std::string& project_name) {
  std::string lead = "\r\n" + kHeaderLead + project_name + kStampLead;
  std::size_t at = report.find(lead);
  EXPECT_NE(at, std::string::npos) << "no header line for " << project_name;
  if (at == std::string::npos) return report;
  std::size_t start = at + lead.size();
  std::string stamp = report.substr(start, kStampLength + 2);
  EXPECT_TRUE(std::regex_match(
      stamp, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                        "(0[1-9]|[12][0-9]|3[01]) [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\r\n")))
      << stamp;
  return report.replace(start, kStampLength, "<time stamp>");
}

testing::AssertionResult same_report(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t differ = static_cast<std::size_t>(
      std::mismatch(actual.begin(), actual.begin() + std::min(actual.size(), expected.size()),
                    expected.begin())
          .first -
      actual.begin());
  std::size_t line_start = actual.rfind('\n', differ == 0 ? 0 : differ - 1);
  line_start = (line_start == std::string::npos || differ == 0) ? 0 : line_start + 1;
  std::size_t line_number =
      1 + static_cast<std::size_t>(std::count(actual.begin(), actual.begin() + line_start, '\n'));
  return testing::AssertionFailure()
         << "reports differ from line " << line_number << " (byte " << differ << "; "
         << actual.size() << " bytes written, " << expected.size() << " expected)\n"
         << "  written:  " << visible_line(actual, line_start) << "\n"
         << "  expected: " << visible_line(expected, line_start);
}
