// The run of --html DIR: the named files as one program, written as a static site.
#pragma once

#include "driver/command_line.h"
#include "driver/run.h"

// Writes the site of the named files into the folder behind --html, telling its progress on
// standard error for a large program and a summary at the end. Returns what --check --project
// returns on the files with its default policy (0, or 1 when it finds a warning), or 2 on
// trouble (a folder that is no site of ours, a file or a declarations file that cannot be read,
// a page that cannot be written), which has been told on standard error.
int write_site(const CommandLine& command_line, const RunEnvironment& environment);
