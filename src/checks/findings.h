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

// What a finding tells; each has its text in check_texts.h.
enum class Problem {
  no_name,                // a keyword with nothing behind it
  no_label,               // a JUMP to a name that no LABEL declares
  no_procedure,           // a CALL of a name that no PROCEDURE declares
  declared_again,         // a second LABEL or a second PROCEDURE of one name
  declared_as_label,      // a PROCEDURE of a name that a LABEL declares before it
  declared_as_procedure,  // a LABEL of a name that a PROCEDURE declares before it
  also_called,            // a JUMP to a name that a CALL names before it
  also_jumped_to,         // a CALL of a name that a JUMP names before it
  no_file,                // an EXECUTE or TRANSFER of a project file that is not there
  never_jumped_to,        // a LABEL that no JUMP names
  never_called,           // a PROCEDURE that no CALL names
};

// One finding, kept small: its text is put together only when it is written.
struct Finding {
  std::int64_t line;  // as an editor counts it, from 1
  Problem problem;
  StatementKeyword keyword;
  std::string_view name;      // in the log's names; empty for no_name
  std::int64_t earlier_line;  // the line that declared_again, declared_as_* and also_* refer to
};

// A warning, or a note for what is unused but not wrong.
Severity severity_of(Problem problem);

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

// The findings of `file`, which refer to its log's names, in the order of their lines and, within a
// line, of the names on it. A target named through a variable or a parameter ($, %) is not looked
// up.
std::vector<Finding> find_problems(const CheckedFile& file, const TargetExists& exists);

// Appends the finding to `text` as one output line, FILE:LINE: warning: TEXT or
// FILE:LINE: note: TEXT, with its line feed.
void append_finding_line(std::string& text, std::string_view file, const Finding& finding);
