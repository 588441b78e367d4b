// The problems check: what the statement log of one project file shows that its maintainers
// want to know, from jumps to no label to procedures that nothing calls. The findings are plain
// records, made without printing, so that an editor's language server can carry them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statement_log.h"
#include "checks/checked_file.h"
#include "checks/program.h"

enum class Severity { warning, note };

// What a finding tells; each has its text in check_texts.h and its code in code_pages.cc.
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
  byte_order_mark,        // the file begins with a UTF-8 byte-order mark
  cut_name,               // a name ended by a byte that the analysis takes for a blank
  unknown_code,           // a suppression or a disable entry names no code
  unused_suppression,     // a suppression that silences nothing
};

// One finding, kept small: its text is put together only when it is asked for.
struct Finding {
  Place place;  // where the name stands; for no_name, where it would stand
  Problem problem;
  StatementKeyword keyword;  // of the statement; unused for the file's and suppressions' own
  // In the log's names, or the code of a suppression; empty for no_name and byte_order_mark.
  std::string_view name;
  // The earlier declaration or use that declared_again, declared_as_* and also_* refer to.
  Place related;
  unsigned char cut_by = 0;  // for cut_name, the byte that ended the name
};

// A warning, or a note for what is unused but not wrong.
Severity severity_of(Problem problem);

// The finding's stable code, such as TSV102, printed at the end of its line.
const char* code_of(Problem problem);

// The problem whose code is `code`, or nothing when no finding has that code.
std::optional<Problem> problem_of_code(std::string_view code);

// A code switched off (--disable) or on again (--enable) for every checked file; in a list of
// them, a later one wins over an earlier one, and each wins over the declarations file.
struct CodeSwitch {
  Problem problem;
  bool enabled;
};

// Tells whether the project file written `as_written` in the checked file exists beside it,
// looked up as the program looks up a project file (upper-cased first, then as written).
using TargetExists = std::function<bool(const std::string& as_written)>;

// The findings of `file`, which refer to its log's names and path, in the order of their lines
// and, within a line, of the names on it; `outside` tells what is declared and called elsewhere.
// A target named through a variable or a parameter ($, %) is not looked up. Suppressions are
// left to apply_suppressions.
std::vector<Finding> find_problems(const CheckedFile& file, const Outside& outside,
                                   const TargetExists& exists);

// What the finding says of its related place, the earlier declaration or use; empty for a
// problem that has none.
const char* related_text(Problem problem);

// The finding's text, as its line shows it between the severity and the code.
std::string finding_text(const Finding& finding);

// Appends the finding to `text` as one output line, FILE:LINE:COL: warning: TEXT [CODE] or
// FILE:LINE:COL: note: TEXT [CODE], with its line feed; the file name as escape_file_name writes
// it.
void append_finding_line(std::string& text, const Finding& finding);
