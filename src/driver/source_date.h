// A report time stamp fixed by the user through SOURCE_DATE_EPOCH, so that two runs on the same
// file give identical reports.
#pragma once

#include <ctime>

// Reads `text` as a count of seconds since 1970-01-01 00:00:00 UTC, in decimal digits only,
// from 0 to 253402300799 (the last second of the year 9999, the last a four-digit year shows).
// Stores that moment as a UTC date and time in `time`; returns false, leaving `time` alone,
// when `text` is anything else.
bool read_source_date(const char* text, std::tm& time);
