// Tessavor: a cross-reference generator for project files.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "console/video_service.h"
#include "driver/messages.h"
#include "driver/run.h"
#include "platform/exit_status.h"
#include "platform/process_setup.h"
#include "platform/program_arguments.h"

int main(int argc, char** argv) {
  set_up_process();
  // Storage may run out before the run has begun (the terminal's record, the copied arguments):
  // that ends the program as it ends a run.
  int status = kExitFailure;
  try {
    std::unique_ptr<VideoService> video = open_terminal_video(stdout);
    RunEnvironment environment;
    environment.video = video.get();
    environment.terminal_without_cursor = is_terminal_without_cursor(stdout);
    environment.source_date_epoch = std::getenv("SOURCE_DATE_EPOCH");
    status = run_tessavor(program_arguments(argc, argv), environment);
  } catch (const std::bad_alloc&) {
    std::fputs(kMemoryError, stdout);
  }
  if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && status == kExitSuccess) {
    status = kExitFailure;
  }
  return status;
}
