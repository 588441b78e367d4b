// Tessavor: a cross-reference generator for project files.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "console/video_service.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  // Console text appears as it is printed on a terminal and goes out in blocks otherwise.
  if (::isatty(STDOUT_FILENO)) std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A console pipe closed early (tessavor X.PRJ | head) must not kill the run half-way through
  // its report; the lost console text shows in the exit status instead.
  std::signal(SIGPIPE, SIG_IGN);
  // Past a file-size limit a write then fails, so the run can report it and remove its
  // temporary file, instead of being killed with the file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  std::unique_ptr<VideoService> video = open_terminal_video(stdout);
  RunEnvironment environment;
  environment.video = video.get();
  int status = run_tessavor(std::vector<std::string>(argv + 1, argv + argc), environment);
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) status = 1;
  return status;
}
