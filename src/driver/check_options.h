// The options that set a check's policy: which codes it tells, what makes its status 1, how many
// findings it prints, how it counts columns, where its declarations come from, and the name of
// a file it reads from standard input.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "checks/column_units.h"
#include "checks/findings.h"

// What makes a check end with status 1: a warning (the default), any finding, or nothing.
enum class FailOn { warning, note, never };

// The name a file read from standard input has in the findings, as gcc names it.
inline constexpr const char* kStandardInputName = "<stdin>";

struct CheckOptions {
  std::vector<CodeSwitch> switches;           // --disable=CODE,... and --enable=CODE,..., in order
  FailOn fail_on = FailOn::warning;           // --fail-on=warning|note|never
  std::int64_t most_findings = -1;            // --max-findings=N; -1 when there is no cap
  ColumnUnit column_unit = ColumnUnit::byte;  // --column-unit=byte|utf-16|display
  std::string declarations_file;              // --decl=FILE; empty when each folder's is looked for
  std::string stdin_name;                     // --stdin-name=NAME; empty when not given
  bool verbose = false;                       // --verbose: which declarations file each file used
  // The first of these options that works with --check only, as given; empty when none was.
  std::string check_only;
  bool column_unit_given = false;  // --column-unit, which --refs takes too, as --stdin-name
  // The complaint about a wrong value, such as an unknown code; empty when all are right.
  std::string error;
};

// Takes `argument` when it is one of the policy options, filling in `options` (and its error when
// the value is wrong); false when it is none of them.
bool take_check_option(const std::string& argument, CheckOptions& options);

// The name of a file to check that means standard input.
inline constexpr const char* kStandardInputArgument = "-";
