// What the language server's fuzz targets check of every byte the server wrote.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// Ends the process (a crash, to libFuzzer) unless `condition` holds.
void fuzz_check(bool condition);

// The bodies of the frames in `bytes`, parsed; ends the process unless every frame is a
// Content-Length header and a body of JSON of that length.
std::vector<nlohmann::json> checked_frames(const std::string& bytes);
