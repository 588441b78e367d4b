// The findings a check run has met, what it printed of them under --max-findings, and the status
// they give under --fail-on.
#pragma once

#include <cstdint>
#include <string>

#include "checks/findings.h"
#include "driver/check_options.h"

struct FindingTally {
  std::int64_t warnings = 0;
  std::int64_t notes = 0;
  std::int64_t printed = 0;
};

// Counts `finding`; true when it is to be printed, within the cap of `most` (-1 for none).
bool tally_finding(FindingTally& tally, const Finding& finding, std::int64_t most);

// kExitFailure when the findings met are those that `fail_on` names, else kExitSuccess.
int tally_status(const FindingTally& tally, FailOn fail_on);

// The line on standard error that tells how many findings the cap of `most` left out, such as
// "tessavor: 3 findings not shown (--max-findings=2)"; empty when it left none out.
std::string left_out_line(const FindingTally& tally, std::int64_t most);
