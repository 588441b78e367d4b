// The command line: one project file name and the switch /NL.
#pragma once

#include <string>
#include <vector>

struct CommandLine {
  std::string project_name;      // empty when no name was given: it is then asked for
  bool no_line_numbers = false;  // /NL, in any letter case and any position
};

// Scans the arguments after the program's path. The first argument that is not /NL is the name,
// even when it is empty; later names are ignored.
CommandLine scan_arguments(const std::vector<std::string>& arguments);
