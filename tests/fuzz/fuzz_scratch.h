// What the whole-run fuzz targets share: one scratch folder for the session and a fixed clock.
#pragma once

#include <ctime>
#include <string>

// The scratch folder of this fuzzing session, made on the first call under $TMPDIR (or /tmp) and
// removed when the process ends. Aborts when it cannot be made.
const std::string& fuzz_scratch_directory();

// A fixed moment for the report's time stamp, so that two runs give the same bytes.
std::tm fixed_clock();
