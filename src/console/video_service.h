// The console cursor service: a BIOS-like video interface with a terminal and an in-memory
// implementation.
#pragma once

#include <cstdio>
#include <memory>

struct VideoService {
  virtual ~VideoService() = default;
};

// The terminal implementation on `out`, or empty when `out` is not a terminal.
std::unique_ptr<VideoService> open_terminal_video(std::FILE* out);
