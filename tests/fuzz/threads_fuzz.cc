// Fuzz target: the work spread over threads against the work on one. A project file is run
// through the whole program on one thread, and again with its analysis on two to four threads in
// chunks of a few bytes and its listings on as many in slices of a few bytes, from the smallest
// listing up; the console text and the report must be the same bytes. Any difference aborts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "fuzz_scratch.h"

namespace {

void fail(const char* what) {
  std::fprintf(stderr, "threads_fuzz: %s\n", what);
  std::abort();
}

std::string file_contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// How the threaded run spreads its work; drawn from the input, so that the fuzzer explores
// the splits too.
struct Spread {
  int threads;
  std::size_t chunk_bytes;
  std::size_t slice_bytes;
};

Spread spread_for(const std::uint8_t* data, std::size_t size) {
  std::uint8_t knob = size > 0 ? data[0] : 0;
  return {2 + knob % 3, 1 + size % 97, 1 + (knob / 3u) % 128};
}

struct RunResult {
  int status;
  std::string console;
  std::string report;
};

// Runs the program and takes its report; with `spread`, on its threads, chunks and slices, else
// on the calling thread alone. The report stays, so that a run after it replaces it.
RunResult run_program(const std::vector<std::string>& arguments, const std::string& report,
                      const Spread* spread) {
  char* console_text = nullptr;
  std::size_t console_size = 0;
  std::FILE* console = ::open_memstream(&console_text, &console_size);
  if (console == nullptr) std::abort();
  RunEnvironment environment;
  environment.out = console;
  environment.clock = fixed_clock;
  environment.keyboard_fd = -1;
  environment.worker_threads = 1;
  if (spread != nullptr) {
    environment.worker_threads = spread->threads;
    environment.test_seams.parallel_chunk_bytes = spread->chunk_bytes;
    environment.test_seams.smallest_parallel_file = 0;
    ListingThreads listing;
    listing.threads = spread->threads;
    listing.test_seams.slice_bytes = spread->slice_bytes;
    listing.test_seams.parallel_from_bytes = 0;
    environment.test_seams.listing = listing;
  }
  RunResult result;
  result.status = run_tessavor(arguments, environment);
  std::fclose(console);
  result.console.assign(console_text, console_size);
  std::free(console_text);
  result.report = file_contents(report);
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& directory = fuzz_scratch_directory();
  const std::string project = directory + "/FUZZ.PRJ";
  const std::string report = directory + "/FUZZ.XRJ";
  {
    std::ofstream out(project, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const bool no_line_numbers = size > 0 && data[0] == '!';
  const std::vector<std::string> arguments = no_line_numbers
                                                 ? std::vector<std::string>{"/NL", project}
                                                 : std::vector<std::string>{project};
  const Spread spread = spread_for(data, size);

  ::unlink(report.c_str());
  RunResult one = run_program(arguments, report, nullptr);
  if (one.status != 0) fail("the run on one thread failed");
  // This run replaces an earlier report, so its write-out follows the listing's writes; one of
  // other bytes, so that a report left unwritten shows.
  {
    std::ofstream stale(report, std::ios::binary | std::ios::trunc);
    stale << "an earlier report\r\n";
  }
  RunResult several = run_program(arguments, report, &spread);
  if (several.status != one.status) fail("the runs' exit statuses differ");
  if (several.console != one.console) fail("the runs' console texts differ");
  if (several.report != one.report) fail("the runs' reports differ");
  return 0;
}
