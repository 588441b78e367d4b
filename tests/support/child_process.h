// Runs the built program as a child process and collects what it prints.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct ChildResult {
  int status = -1;         // the exit status, or -1 when the child did not exit normally
  int signal = 0;          // the signal that ended it, if one did
  std::string output;      // everything written to standard output, lines ending in LF
  std::string raw_output;  // the same bytes with the platform's own line ends (CR LF on Windows)
  std::string errors;      // everything written to standard error
};

struct ChildOptions {
  std::string directory;              // working directory; the current one when empty
  std::optional<std::string> input;   // standard input; /dev/null when empty
  std::function<void()> before_exec;  // runs in the child, e.g. to set resource limits (POSIX)
  std::string program = TESSAVOR_BINARY;
};

// Options that run the program in `directory` with `input` as its standard input.
ChildOptions in_directory(const std::string& directory,
                          std::optional<std::string> input = std::nullopt);

// True when `path` is a program that run_child can start with its standard streams: an
// executable file on POSIX, a Windows executable on Windows (under Wine, the host's own
// programs start without them).
bool can_start(const std::string& path);

// Runs the program with `arguments` (after its own path) and waits for it.
ChildResult run_child(const std::vector<std::string>& arguments, const ChildOptions& options = {});
