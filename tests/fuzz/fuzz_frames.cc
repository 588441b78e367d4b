// Checks of the language server's frames.
#include "fuzz_frames.h"

#include <cstdlib>

void fuzz_check(bool condition) {
  if (!condition) std::abort();
}

std::vector<nlohmann::json> checked_frames(const std::string& bytes) {
  std::vector<nlohmann::json> bodies;
  std::size_t at = 0;
  while (at < bytes.size()) {
    fuzz_check(bytes.compare(at, 16, "Content-Length: ") == 0);
    std::size_t end = bytes.find("\r\n\r\n", at);
    fuzz_check(end != std::string::npos);
    // With "Content-Length: 42" at offset 0, `end` is 18, so the two characters from offset 16
    // give 42.
    std::size_t length = std::stoul(bytes.substr(at + 16, end - at - 16));
    // Needed because substr would silently shorten a body that is cut off.
    fuzz_check(end + 4 + length <= bytes.size());
    // With exceptions off, malformed JSON comes back as a discarded value.
    bodies.push_back(nlohmann::json::parse(bytes.substr(end + 4, length), nullptr, false));
    fuzz_check(!bodies.back().is_discarded());
    at = end + 4 + length;
  }
  return bodies;
}
