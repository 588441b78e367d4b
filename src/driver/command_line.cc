// Argument scan.
#include "driver/command_line.h"

#include "driver/file_names.h"

namespace {

// Compared in full: /N and /NLX are names, not the switch.
bool is_no_lines_switch(const std::string& argument) { return upper_case_ascii(argument) == "/NL"; }

}  // namespace

CommandLine scan_arguments(const std::vector<std::string>& arguments) {
  CommandLine command_line;
  bool have_name = false;
  for (const std::string& argument : arguments) {
    if (is_no_lines_switch(argument)) {
      command_line.no_line_numbers = true;
    } else if (!have_name) {
      command_line.project_name = argument;
      have_name = true;
    }
  }
  return command_line;
}
