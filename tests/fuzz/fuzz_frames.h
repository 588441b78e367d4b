// What the language server's fuzz targets share: a session in the target's own thread, and what
// they check of every byte the server wrote.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "server/session.h"

// A session answered in the target's own thread, whose client keeps what it is sent.
struct Fuzzed {
  Outbox outbox;
  ServerLog log;
  Session session{outbox, log, {}};
  std::string written;
  Fuzzed() {
    outbox.write = [this](std::string_view bytes) {
      written.append(bytes);
      return true;
    };
  }
};

// Ends the process (a crash, to libFuzzer) unless `condition` holds.
void fuzz_check(bool condition);

// The bodies of the frames in `bytes`, parsed; ends the process unless every frame is a
// Content-Length header and a body of JSON of that length.
std::vector<nlohmann::json> checked_frames(const std::string& bytes);
