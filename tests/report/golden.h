// Golden files of the report tests: where they live and a comparison that shows the first
// differing line when a report is not byte for byte the expected one.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The bytes of tests/report/golden/`name`; the test fails when the file cannot be read.
std::string read_golden(const std::string& name);

// The report with the time stamp of its header line for `project_name` replaced by a fixed
// mark. Fails the test when that header line is missing or its stamp is not of the usual shape,
// CR LF included.
std::string with_masked_stamp(std::string report, const std::string& project_name);

// Succeeds when `actual` equals `expected` byte for byte; otherwise names the first line that
// differs and shows both versions with carriage returns and other control bytes made visible.
testing::AssertionResult same_report(const std::string& actual, const std::string& expected);
