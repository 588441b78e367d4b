// The child on POSIX: posix_spawnp, with /dev/null for the three standard streams.
#include "platform/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

extern char** environ;

ChildEnd run_child_process(const std::vector<std::string>& arguments) {
  ChildEnd end;
  if (arguments.empty()) {
    end.error = std::strerror(EINVAL);
    return end;
  }
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int failed = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    end.error = std::strerror(failed);
    return end;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      end.error = std::strerror(errno);
      return end;
    }
  }
  // glibc's posix_spawnp reports a program it cannot run as a child that exits with 127.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
    end.error = std::strerror(ENOENT);
    return end;
  }
  end.started = true;
  end.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return end;
}
