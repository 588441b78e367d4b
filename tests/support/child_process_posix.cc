// Child processes for end-to-end tests.
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

namespace {

// Starts a program with its standard streams on pipes and gathers its output until both output
// pipes end. run_child makes the pipes, forks, and closes its copies of the child's ends; this
// function then serves the remaining ends with poll and closes each when it is done. Only
// afterwards does run_child wait for the process and translate its wait status.
void collect(int out_fd, int err_fd, int in_fd, const std::string& input, ChildResult& result) {
  std::size_t sent = 0;
  // Closing at once lets the child see the end of its input; there is no byte whose writing would
  // lead to the close below.
  if (in_fd >= 0 && input.empty()) {
    ::close(in_fd);
    in_fd = -1;
  }
  char buffer[65536];
  while (out_fd >= 0 || err_fd >= 0) {
    // poll skips negative descriptors and clears their revents, so a finished stream can keep its
    // place in the array.
    pollfd fds[3] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}, {in_fd, POLLOUT, 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("poll failed");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      // A hang-up also leads here: remaining bytes are read first, and then a read of 0 closes the
      // stream.
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(fds[i].fd);
        (i == 0 ? out_fd : err_fd) = -1;
      }
    }
    if (in_fd >= 0 && fds[2].revents != 0) {
      // An error without POLLOUT means the child no longer reads, so the rest of the input is
      // dropped.
      ssize_t put = (fds[2].revents & POLLOUT)
                        ? ::write(in_fd, input.data() + sent, input.size() - sent)
                        : -1;
      if (put > 0) sent += static_cast<std::size_t>(put);
      if (put <= 0 || sent == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
  if (in_fd >= 0) ::close(in_fd);
}

}  // namespace

bool can_start(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

ChildOptions in_directory(const std::string& directory, std::optional<std::string> input) {
  ChildOptions options;
  options.directory = directory;
  options.input = std::move(input);
  return options;
}

ChildResult run_child(const std::vector<std::string>& arguments, const ChildOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2] = {-1, -1};
  // Close-on-exec leaves the child only its dup2 copies, which do not have the flag. A child that
  // kept the write end of its own input would never see that input end.
  if (::pipe2(out_pipe, O_CLOEXEC) != 0 || ::pipe2(err_pipe, O_CLOEXEC) != 0) {
    throw std::runtime_error("pipe failed");
  }
  if (options.input && ::pipe2(in_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> argv_text = {options.program};
  argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, which must stay unchanged until execv.
  for (std::string& text : argv_text) argv.push_back(text.data());
  argv.push_back(nullptr);

  // A child killed while the parent writes its input must not take the test with it.
  ::signal(SIGPIPE, SIG_IGN);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int in_fd = options.input ? in_pipe[0] : ::open("/dev/null", O_RDONLY);
    ::dup2(in_fd, 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    if (!options.directory.empty() && ::chdir(options.directory.c_str()) != 0) ::_exit(127);
    if (options.before_exec) options.before_exec();
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // A write end left open in the parent would keep read in collect from ever returning 0.
  if (options.input) ::close(in_pipe[0]);
  ChildResult result;
  collect(out_pipe[0], err_pipe[0], options.input ? in_pipe[1] : -1,
          options.input.value_or(std::string()), result);
  int wait_status = 0;
  while (::waitpid(pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  // After a signal this is false and the status stays -1.
  if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
  if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  result.raw_output = result.output;
  return result;
}
