// The runs that read the named project files as one program, through the program model:
// --refs NAME --project and --graph.
#pragma once

#include "driver/command_line.h"
#include "driver/run.h"

// --refs NAME --project: prints every occurrence of NAME in the program, and for the name of one
// of its files the EXECUTE and TRANSFER lines that reach it. Returns 0 when there was one, 1
// when there was none, or 2 on trouble, which has been told on standard error.
int list_program_references(const CommandLine& command_line, const RunEnvironment& environment);

// --graph calls|files: prints the program's call graph or file graph as Graphviz DOT. Returns 0,
// or 2 on trouble (a file or a declarations file that cannot be read or is wrong), which has
// been told on standard error; the graph of the files read is printed all the same.
int draw_program_graph(const CommandLine& command_line, const RunEnvironment& environment);
