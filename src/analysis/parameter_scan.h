// The parameter and variable scan: the last step of every line that its statement did not end.
#pragma once

#include <cstdint>

#include "analysis/statement_classifier.h"

// Counts and records every "%" parameter of the normalised `line` from `scan_position` on, and
// every "$" variable unless a guard keyword stands between there and the first "$", each found
// through the line's `marks`. Uses the analysis's name buffer.
void scan_parameters_and_variables(Analysis& analysis, const char* line, const LineMarks& marks,
                                   int scan_position, std::int64_t line_number);
