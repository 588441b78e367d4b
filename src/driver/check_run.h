// The check and tags runs, and the references run: each reads the named project files through
// the analysis and prints what their statement logs show.
#pragma once

#include "driver/command_line.h"
#include "driver/run.h"

// --check and --tags: prints the findings of each file, with the declarations file of its folder
// and, for a program, the other files of the program; writes the tags file. Returns 0, 1 when a
// warning was printed, or 2 on trouble, which has been told on standard error.
int check_and_tag(const CommandLine& command_line, const RunEnvironment& environment);

// --refs NAME: prints every occurrence of NAME in the named files. Returns 0 when there was one,
// 1 when there was none, or 2 on trouble, which has been told on standard error.
int list_references(const CommandLine& command_line, const RunEnvironment& environment);
