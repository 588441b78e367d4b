// Process set-up on POSIX.
#include "platform/process_setup.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <initializer_list>

namespace {

// A standard descriptor that the caller closed would otherwise be taken by the next file the
// run opens, and console text would go into the project file or the report. Each is opened on
// /dev/null the wrong way round (standard input for writing, the outputs for reading), so that
// using it fails as a closed one would: a closed standard output still shows in the status.
void open_closed_standard_descriptors() {
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY) | O_NOCTTY);
    if (opened < 0 || opened == fd) continue;
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// `ulimit -t` sets the soft and the hard CPU-time limit alike, and at the hard one the system
// sends SIGKILL, which no handler sees: the run's temporary report would stay behind. With the
// soft limit a second lower, SIGXCPU comes first, and its handler removes the file.
void leave_a_second_before_the_cpu_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_CPU, &limit) != 0) return;
  if (limit.rlim_cur != limit.rlim_max || limit.rlim_cur == RLIM_INFINITY) return;
  if (limit.rlim_cur <= 1) return;  // no second to spare
  limit.rlim_cur -= 1;
  ::setrlimit(RLIMIT_CPU, &limit);
}

}  // namespace

void set_up_process() {
  open_closed_standard_descriptors();
  // Console text appears as it is printed on a terminal and goes out in blocks otherwise.
  if (::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A console pipe closed early (tessavor X.PRJ | head) must not kill the run half-way through
  // its report; the lost console text shows in the exit status instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write then fails, so the run can report it and remove its
  // temporary file, instead of being killed with the file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  leave_a_second_before_the_cpu_limit();
}
