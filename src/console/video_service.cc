// Console cursor service.
#include "console/video_service.h"

std::unique_ptr<VideoService> open_terminal_video(std::FILE* /*out*/) { return nullptr; }
