// The problems check: what the statement log of one project file shows that its maintainers
// want to know, from jumps to no label to procedures that nothing calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/statement_log.h"

enum class Severity { warning, note };

struct Finding {
  std::int64_t line;  // as an editor counts it, from 1
  Severity severity;
  std::string text;  // without the severity
};

// What a check knows of one project file: the statement log of its analysis, with the lines
// counted as an editor counts them, and how its EXECUTE and TRANSFER targets were written.
struct CheckedFile {
  StatementLog log;
  // For an EXECUTE or TRANSFER event whose name was written with small letters: the event's
  // index and the name as written. In event order.
  std::vector<std::pair<std::size_t, std::string>> written_names;
};

// Tells whether the project file written `as_written` in the checked file exists beside it,
// looked up as the program looks up a project file (upper-cased first, then as written).
using TargetExists = std::function<bool(const std::string& as_written)>;

// Keeps, for the events that `file` gained from `first_event` on, the EXECUTE and TRANSFER names
// as `raw_line` wrote them; `normalised_line` is the same line as the analysis left it.
void note_written_names(CheckedFile& file, std::size_t first_event, const char* raw_line,
                        const char* normalised_line);

// The findings of `file`, in the order of their lines and, within a line, of the names on it.
// A target named through a variable or a parameter ($, %) is not looked up.
std::vector<Finding> find_problems(const CheckedFile& file, const TargetExists& exists);

// Appends the finding to `text` as one output line, FILE:LINE: warning: TEXT or
// FILE:LINE: note: TEXT, with its line feed.
void append_finding_line(std::string& text, std::string_view file, const Finding& finding);
