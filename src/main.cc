// Tessavor: a cross-reference generator for project files.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/video_service.h"
#include "driver/run.h"
#include "platform/process_setup.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  set_up_process();
  std::unique_ptr<VideoService> video = open_terminal_video(stdout);
  RunEnvironment environment;
  environment.video = video.get();
  environment.source_date_epoch = std::getenv("SOURCE_DATE_EPOCH");
  int status = run_tessavor(program_arguments(argc, argv), environment);
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == 0) status = 1;
  return status;
}
