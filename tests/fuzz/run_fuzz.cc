// Fuzz target: a whole run over an arbitrary project file in a temporary directory; the run must
// succeed and its report must be complete.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run.h"

namespace {

std::string directory;

void remove_directory() {
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
}

// One scratch directory for the whole fuzzing session, removed when the process ends.
std::string make_directory() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tessavor-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  std::atexit(remove_directory);
  return pattern;
}

std::tm fixed_clock() {
  std::tm time{};
  time.tm_year = 91;
  time.tm_mon = 2;
  time.tm_mday = 5;
  return time;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (directory.empty()) directory = make_directory();
  std::string project = directory + "/FUZZ.PRJ";
  std::string report = directory + "/FUZZ.XRJ";
  {
    std::ofstream out(project, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::FILE* console = std::fopen("/dev/null", "w");
  RunEnvironment environment;
  environment.out = console;
  environment.clock = fixed_clock;
  bool no_line_numbers = size > 0 && data[0] == '!';
  int status = run_tessavor(no_line_numbers ? std::vector<std::string>{"/NL", project}
                                            : std::vector<std::string>{project},
                            environment);
  std::fclose(console);
  if (status != 0) std::abort();
  std::ifstream in(report, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  static const std::string kEnd = "\r\n\r\n\r\n************ END OF REPORT ************\r\n";
  const std::string text = content.str();
  if (text.size() < kEnd.size() ||
      text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    std::abort();
  }
  ::unlink(report.c_str());
  return 0;
}
