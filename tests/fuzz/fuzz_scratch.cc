// The fuzz targets' scratch folder and clock.
#include "fuzz_scratch.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// Empty until the first call has made the folder; fuzz_scratch_directory() tests this to make it
// once.
std::string directory;

void remove_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

}  // namespace

const std::string& fuzz_scratch_directory() {
  if (directory.empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessavor-fuzz-XXXXXX";
    // mkdtemp() replaces the six X's in place, so pattern then holds the real path.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    directory = pattern;
    std::atexit(remove_directory);
  }
  return directory;
}

std::tm fixed_clock() {
  std::tm time{};
  // Years count from 1900 and months from 0: 5 March 1991.
  time.tm_year = 91;
  time.tm_mon = 2;
  time.tm_mday = 5;
  return time;
}
