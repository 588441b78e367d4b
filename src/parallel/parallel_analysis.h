// The analysis of a project file spread over threads. It gives the very symbol table, counters
// and progress refreshes that the analysis on the calling thread gives, for every split.
//
// The words of its files:
// - window: the bytes read ahead of the analysis, a few chunks per thread, analysed in one round
//   and cut behind a line end, so that the line reader, started afresh behind the cut, delivers
//   the lines it would have delivered reading on (parallel/windows.h).
// - chunk: a part of a window cut at a line feed, which one thread classifies at a time, its
//   lines numbered from 1 within it; its recordings are held back, one stream per shard
//   (parallel/deferred_recording.h), until every chunk of the window is classified.
// - shard: a share of the names, by the high bits of the name index's hash. One thread at a time
//   replays a shard's recordings, chunk after chunk, so in line order, into the shard's own
//   table; after the last window the shards' tables are ordered and merged into the run's one
//   table (parallel/shard_merge.h).
// - group: 32 consecutive lines, line number / 32, the lines between two progress refreshes.
//   What each recording adds to the symbol count and space is summed by its group, so that
//   every refresh shows the figures that the analysis on one thread would show.
#pragma once

#include <cstddef>

#include "driver/progress.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"
#include "threads/worker_pool.h"

// About how many bytes of the file one chunk holds when nothing else is asked for.
inline constexpr std::size_t kParallelChunkBytes = 32 * 1024;

// How the work is spread.
struct ParallelPlan {
  int threads = 2;  // at least 2 and at most the pool's, the calling thread among them
  std::size_t chunk_bytes = kParallelChunkBytes;  // about how many bytes one chunk holds
};

enum class ParallelOutcome {
  complete,
  read_error,     // the progress shows the refreshes of the lines analysed before the error
  out_of_memory,  // storage ran out in one of the threads
};

// Reads the file open at `fd` to its end, analysing it as `plan` spreads it over `pool`, and
// refreshes `progress` as the analysis on the calling thread would, every 32 lines and after the
// last. On completion `symbols` (whose no_line_numbers is kept) holds every name in `ordered`,
// ready for the report, and `counters` the run's counts. Every round has ended when it returns.
ParallelOutcome analyse_in_parallel(int fd, const ParallelPlan& plan, WorkerPool& pool,
                                    ProgressDisplay& progress, SymbolTable& symbols,
                                    RunCounters& counters);
