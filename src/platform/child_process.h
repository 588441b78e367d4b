// Running another program and waiting for it: no shell stands between, so no argument is ever
// read as a command line.
#pragma once

#include <string>
#include <vector>

// How a child ended. `started` is false, with `error` telling why, when the program could not be
// run at all (none of that name on the search path); otherwise `status` is its exit status, or
// -1 when it was killed.
struct ChildEnd {
  bool started = false;
  int status = -1;
  std::string error;
};

// Runs `arguments[0]`, found on the search path, with the rest as its arguments, its standard
// input empty and its standard output and error thrown away, and waits for it to end.
ChildEnd run_child_process(const std::vector<std::string>& arguments);
