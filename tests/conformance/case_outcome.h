// A conformance case's working folder, set up before a run and compared after it: the masks over
// the program's own lines, and the first difference put as the corpus's check.py puts it.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "conformance/conformance_case.h"

// Console text with lines 5 and 6 (the banner's notice and contact lines) as "<MASKED>", a final
// carriage return kept.
std::string mask_console(const std::string& console);

// A report with lines 2 and 3 (notice and contact) as "<MASKED>", and the time stamp of line 6
// as "<TIME>" when that line reads "PROJECT FILE:       NAME --- AS OF Www Mmm DD HH:MM:SS YYYY".
std::string mask_report(const std::string& report);

// Where `got` first differs from `want`, by line (split at line feeds) and column, with the
// bytes around it: "WHAT differs at line 3 col 8: expected b'...', program b'...'".
std::string first_difference(const std::string& want, const std::string& got,
                             const std::string& what);

// Makes `folder` and fills it with the case's files and folders.
void populate(const std::string& folder, const ConformanceCase& c);

// Empty when a run with exit status `status` and console text `console` (lines ending in LF,
// unmasked) left `folder` as the case expects; else why not, in the words check.py uses.
std::string mismatch(const ConformanceCase& c, int status, const std::string& console,
                     const std::string& folder);
