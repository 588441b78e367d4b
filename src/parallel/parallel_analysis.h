// The analysis of a project file, on the calling thread alone or spread over threads: the same
// symbol table, counters and progress refreshes for every number of threads and every split.
//
// The words of its files:
// - window: the bytes read from the file and not yet cut into a chunk (parallel/read_window.h).
// - chunk: a part of the file cut behind a line end, so that the line reader, started afresh on
//   it, delivers the lines it would have delivered reading on, which one thread classifies at a
//   time, its lines numbered from 1 within it; its recordings are held back, one stream per
//   shard (symbols/deferred_recording.h, parallel/chunks.h).
// - shard: a share of the names, by the high bits of the name index's hash. One thread at a time
//   replays a shard's recordings, chunk after chunk, so in line order, into the shard's own
//   table; after the last chunk the shards' tables are sorted and merged into the run's one
//   table (parallel/shard_merge.h).
// - group: 32 consecutive lines, line number / 32, the lines between two progress refreshes.
//   What each recording adds to the symbol count and space is summed by its group, so that
//   every refresh shows the figures that the recordings before it give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "parallel/read_window.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"
#include "threads/worker_pool.h"

// About how many bytes of the file one chunk holds when nothing else is asked for: small enough
// that several threads share the work evenly and that a chunk's recordings stay in the caches
// until they are replayed; but a lone thread that records straight into its table reads in few
// calls, in chunks as large as the line reader's blocks, since small chunks slowed a file of
// long lines on one processor; held-back recordings keep the small chunks, which large ones
// slowed (docs/performance-log.md).
inline constexpr std::size_t kParallelChunkBytes = 32 * 1024;
inline constexpr std::size_t kLoneChunkBytes = 256 * 1024;

// How the work is spread.
struct ParallelPlan {
  int threads = 1;  // at most the pool's, the calling thread among them; 1: it alone
  // About how many bytes one chunk holds; 0: kParallelChunkBytes, or kLoneChunkBytes on one
  // thread while it records straight into its table.
  std::size_t chunk_bytes = 0;
  ReadBytes read_bytes = nullptr;  // the file's reads; null: read_descriptor
};

// The figures a progress refresh shows.
struct ProgressFigures {
  std::int64_t lines_read = 0;
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
};

enum class RefreshPoint {
  every_32_lines,
  after_the_last_line,
  stopped_early,  // on a read error or when storage ran out; the figures are all 0
};

// Hears of the analysis's progress at the points the analysis on one thread would reach, in
// line order and from one thread at a time: every 32 lines from whichever thread refreshes,
// the last call from the calling thread.
using ProgressRefresh = std::function<void(RefreshPoint point, const ProgressFigures& figures)>;

enum class ParallelOutcome {
  complete,
  read_error,     // the progress shows the refreshes of the lines analysed before the error
  out_of_memory,  // storage ran out in one of the threads
};

// Reads the file open at `fd` to its end, analysing it as `plan` spreads it over `pool`, and
// calls `refresh` as the analysis on the calling thread would, every 32 lines and after the last,
// or once when it stops early. On completion `symbols` (whose no_line_numbers is kept) holds every
// name in `ordered`, ready for the report, and `counters` the run's counts. Every round has ended
// when it returns.
ParallelOutcome analyse_in_parallel(int fd, const ParallelPlan& plan, WorkerPool& pool,
                                    const ProgressRefresh& refresh, SymbolTable& symbols,
                                    RunCounters& counters);
