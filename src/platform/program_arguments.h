// The arguments the program runs with.
#pragma once

#include <string>
#include <vector>

// The arguments after the program's path. On POSIX they are `argv` as the shell made it; on
// Windows, whose shell leaves wildcards to the program, an unquoted * or ? in an argument that is
// not an option makes it a pattern, replaced by the names it matches in its folder, sorted (a
// pattern that matches nothing stays as it is).
std::vector<std::string> program_arguments(int argc, char** argv);
