// The arguments on POSIX: the shell has expanded every pattern already.
#include "platform/program_arguments.h"

std::vector<std::string> program_arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + 1, argv + argc);
}
