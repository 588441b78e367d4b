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
#include "fuzz_scratch.h"

namespace {}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& directory = fuzz_scratch_directory();
  std::string project = directory + "/FUZZ.PRJ";
  std::string report = directory + "/FUZZ.XRJ";
  {
    // The block closes the stream, so the bytes are flushed to the file before the run opens it.
    std::ofstream out(project, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::FILE* console = std::fopen("/dev/null", "w");
  RunEnvironment environment;
  environment.out = console;
  environment.clock = fixed_clock;
  // A leading '!' selects /NL and also stays in the project, so the input's first byte lets the
  // fuzzer reach both modes.
  bool no_line_numbers = size > 0 && data[0] == '!';
  int status = run_tessavor(no_line_numbers ? std::vector<std::string>{"/NL", project}
                                            : std::vector<std::string>{project},
                            environment);
  std::fclose(console);
  if (status != 0) std::abort();
  // A report that was not written reads as an empty text, which the size test below turns into an
  // abort.
  std::ifstream in(report, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  static const std::string kEnd = "\r\n\r\n\r\n************ END OF REPORT ************\r\n";
  const std::string text = content.str();
  // The size is tested first: for a text shorter than kEnd the subtraction would wrap around to a
  // huge position and compare() would throw.
  if (text.size() < kEnd.size() ||
      text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0) {
    std::abort();
  }
  ::unlink(report.c_str());
  return 0;
}
