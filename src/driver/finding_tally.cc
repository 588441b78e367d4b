// Counting the findings of a check run.
#include "driver/finding_tally.h"

#include "driver/option_texts.h"
#include "platform/exit_status.h"

// Counts a run's findings, caps the printed ones and derives the exit status. Counting comes
// before the cap is tested, so findings that are not printed still affect the status. With a cap
// of 2, the third finding is counted but returns false.
bool tally_finding(FindingTally& tally, const Finding& finding, std::int64_t most) {
  if (severity_of(finding.problem) == Severity::warning) {
    ++tally.warnings;
  } else {
    ++tally.notes;
  }
  if (most >= 0 && tally.printed >= most) return false;
  ++tally.printed;
  return true;
}

int tally_status(const FindingTally& tally, FailOn fail_on) {
  bool fails = false;
  switch (fail_on) {
    case FailOn::warning:
      fails = tally.warnings > 0;
      break;
    case FailOn::note:
      fails = tally.warnings + tally.notes > 0;
      break;
    case FailOn::never:
      break;
  }
  return fails ? kExitFailure : kExitSuccess;
}

std::string left_out_line(const FindingTally& tally, std::int64_t most) {
  // Four warnings and one note with 2 printed leave out 3.
  std::int64_t left_out = tally.warnings + tally.notes - tally.printed;
  if (left_out <= 0) return {};
  std::string line = kProgramPrefix;
  line += std::to_string(left_out);
  line += left_out == 1 ? " finding" : " findings";
  line += kFindingsLeftOut;
  line += std::to_string(most);
  line += ")\n";
  return line;
}
