// The runs that the options ask for instead of a report: the help, the version, the problems
// check and the tags file. None of them prints the banner.
#pragma once

#include "driver/command_line.h"
#include "driver/run.h"

// Runs what `command_line` asks for and returns the exit status: 0 when all went well (for
// --check: no warning), 1 when --check found a warning, 2 when a named file could not be read,
// the tags file could not be written or the command line is wrong.
int run_option(const CommandLine& command_line, const RunEnvironment& environment);
