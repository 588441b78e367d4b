// The eleven counters of one run, in the order the report prints them.
#pragma once

#include <cstdint>

// Every counter is 64-bit so that no figure wraps on a large generated file; the report keeps the
// narrow field widths, so counts of up to four digits look as they always did.
struct RunCounters {
  std::int64_t lines_read = 0;        // lines delivered by the line reader; the current line number
  std::int64_t variables_used = 0;    // distinct "$" variables
  std::int64_t variable_refs = 0;     // "$" variable references
  std::int64_t parameters_used = 0;   // distinct "%" parameters
  std::int64_t parameter_refs = 0;    // "%" parameter references
  std::int64_t procedures_named = 0;  // PROCEDURE statements
  std::int64_t procedure_calls = 0;   // CALL occurrences
  std::int64_t exec_transfers = 0;    // EXECUTE and TRANSFER occurrences together
  std::int64_t labels_named = 0;      // LABEL statements
  std::int64_t label_jumps = 0;       // JUMP occurrences
  std::int64_t dos_commands = 0;      // COMMAND lines
};
