// Tessavor: a cross-reference generator for project files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/video_service.h"
#include "platform/process_setup.h"
#include "driver/run.h"

int main(int argc, char** argv) {
  set_up_process();
  std::unique_ptr<VideoService> video = open_terminal_video(stdout);
  RunEnvironment environment;
  environment.video = video.get();
  environment.terminal_without_cursor = is_terminal_without_cursor(stdout);
  environment.source_date_epoch = std::getenv("SOURCE_DATE_EPOCH");
  int status = run_tessavor(std::vector<std::string>(argv + 1, argv + argc), environment);
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) status = 1;
  return status;
}
