// Process set-up on POSIX.
#include "driver/process_setup.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>

void set_up_process() {
  // Console text appears as it is printed on a terminal and goes out in blocks otherwise.
  if (::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A console pipe closed early (tessavor X.PRJ | head) must not kill the run half-way through
  // its report; the lost console text shows in the exit status instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write then fails, so the run can report it and remove its
  // temporary file, instead of being killed with the file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
}
