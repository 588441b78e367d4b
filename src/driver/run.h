// One run of the program, from the banner to the exit status.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "driver/progress.h"
#include "report/report.h"
#include "report/report_writeback.h"

struct VideoService;

// What exists only for tests: system calls that fail, the write-out's requests recorded, and
// sizes that spread small files over threads. A run of the program leaves them as they are.
struct RunTestSeams {
  // The project file's and the keyboard's reads: read_descriptor when empty.
  ssize_t (*read_bytes)(int fd, void* data, std::size_t size) = nullptr;
  // The report's and the tags file's writes: write_descriptor when empty.
  ssize_t (*write_bytes)(int fd, const void* data, std::size_t size) = nullptr;
  // The report's writes at an offset, when it is written in place: write_descriptor_at when
  // empty; and the sizing of its file: reserve_file_space when empty.
  DescriptorWriteAt write_bytes_at = nullptr;
  ReserveFileSpace reserve_space = nullptr;
  // About how many bytes of the file one chunk of the analysis on threads holds (0: the built-in
  // size), and the smallest file whose analysis is spread over all the pool's threads (negative:
  // the run's own choice, a thread for each 64 KiB of the file).
  std::size_t parallel_chunk_bytes = 0;
  std::int64_t smallest_parallel_file = -1;
  // When set, the report's listings are spread over the run's pool exactly as it says (its
  // threads, slice size and threshold), so that tests put the listings of small reports on
  // threads; empty, the run decides from the processors and the built-in sizes.
  std::optional<ListingThreads> listing;
  // How the report's data is handed on to the disk while it is written.
  WritebackSettings writeback{};
};

// What a run talks to. main() passes the process's own; tests pass their own streams and clocks,
// and set its test seams.
struct RunEnvironment {
  std::FILE* out = stdout;
  std::FILE* err = stderr;  // the option runs' complaints; a report run never writes here
  int keyboard_fd = 0;
  VideoService* video = nullptr;  // the terminal, or empty when output is redirected
  // Without video: `out` is still a terminal, one that cannot move its cursor.
  bool terminal_without_cursor = false;
  LocalClock clock = read_local_clock;
  ProgressClock progress_clock = std::chrono::steady_clock::now;  // paces terminal refreshes
  // The value of SOURCE_DATE_EPOCH, which fixes the report's time stamp; empty or null when the
  // clock's time is to be shown.
  const char* source_date_epoch = nullptr;
  // How many threads a run may spread its work over: 0 lets it choose from the processors the
  // process may use; 1 keeps all of it on the calling thread.
  int worker_threads = 0;
  RunTestSeams test_seams{};
};

// Runs the program on `arguments` (those after the program's path) and returns the exit status:
// 0 after a complete run, 1 after a failure whose message has been printed.
int run_tessavor(const std::vector<std::string>& arguments, const RunEnvironment& environment);

// The processors a run may spread its work over: the run setting, or when it leaves the choice
// open, those the process may use, but one under an address-space limit.
int processors_for_threads(const RunEnvironment& environment);
