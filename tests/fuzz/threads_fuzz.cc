// Fuzz target: the work spread over threads against the work on one. A project file is run
// through the whole program on one thread and again on two to four threads with chunks of a
// few bytes; the console text and the report must be the same bytes. The table of the threaded
// analysis is then listed on one thread and on several with slices of a few bytes, and both
// listings must be the one-thread run's report. Any difference aborts.
#include <fcntl.h>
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

#include "driver/parallel_analysis.h"
#include "driver/progress.h"
#include "driver/run.h"
#include "platform/file_names.h"
#include "report/report.h"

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

RunResult run_program(const std::vector<std::string>& arguments, const std::string& report,
                      int threads, std::size_t chunk_bytes) {
  char* console_text = nullptr;
  std::size_t console_size = 0;
  std::FILE* console = ::open_memstream(&console_text, &console_size);
  if (console == nullptr) std::abort();
  RunEnvironment environment;
  environment.out = console;
  environment.clock = fixed_clock;
  environment.keyboard_fd = -1;
  environment.worker_threads = threads;
  environment.parallel_chunk_bytes = chunk_bytes;
  environment.smallest_parallel_file = 0;
  RunResult result;
  result.status = run_tessavor(arguments, environment);
  std::fclose(console);
  result.console.assign(console_text, console_size);
  std::free(console_text);
  result.report = file_contents(report);
  ::unlink(report.c_str());
  return result;
}

// The report of the table that the threaded analysis gives, with its listings spread as
// `threads` says.
std::string report_of(const SymbolTable& symbols, const RunCounters& counters,
                      const std::string& project_name, const ListingThreads& threads) {
  std::string text;
  TextWriter writer = text_writer_for_string(text);
  write_report(writer, project_name.c_str(), counters, symbols, fixed_clock, threads);
  if (!flush_text(writer)) fail("the listing's writer failed");
  return text;
}

void check_listings(const std::string& project, bool no_line_numbers, const Spread& spread,
                    const std::string& expected) {
  int fd = ::open(project.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) std::abort();
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  if (nowhere == nullptr) std::abort();
  ProgressDisplay progress{nowhere, nullptr, {}};
  SymbolTable symbols;
  symbols.no_line_numbers = no_line_numbers;
  symbols.defer_order = true;
  RunCounters counters;
  ParallelPlan plan{spread.threads, spread.chunk_bytes};
  ParallelOutcome outcome = analyse_in_parallel(fd, plan, progress, symbols, counters);
  ::close(fd);
  std::fclose(nowhere);
  if (outcome != ParallelOutcome::complete) fail("the threaded analysis did not complete");
  const std::string project_name = upper_case_ascii(project);
  if (report_of(symbols, counters, project_name, ListingThreads{}) != expected) {
    fail("the threaded analysis listed on one thread differs from the one-thread run");
  }
  ListingThreads threads;
  threads.threads = spread.threads;
  threads.slice_bytes = spread.slice_bytes;
  threads.parallel_from_bytes = 0;
  if (report_of(symbols, counters, project_name, threads) != expected) {
    fail("the listing on several threads differs from the one on one thread");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (directory.empty()) directory = make_directory();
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

  RunResult one = run_program(arguments, report, 1, 0);
  if (one.status != 0) fail("the run on one thread failed");
  RunResult several = run_program(arguments, report, spread.threads, spread.chunk_bytes);
  if (several.status != one.status) fail("the runs' exit statuses differ");
  if (several.console != one.console) fail("the runs' console texts differ");
  if (several.report != one.report) fail("the runs' reports differ");
  check_listings(project, no_line_numbers, spread, one.report);
  return 0;
}
