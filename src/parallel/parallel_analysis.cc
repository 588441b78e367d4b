// The analysis spread over threads, round after round on the run's pool. In a window's first
// round the threads take chunk after chunk, read and classify its lines and hold back its
// recordings; in the second they take shard after shard and replay its streams into the shard's
// table, noting what each recording adds to the progress figures by its group. The figures of
// every refresh are then the running sums of those groups. Work is taken rather than dealt out,
// so a thread that the system holds back delays a round by a chunk, not by a whole share.
#include "parallel/parallel_analysis.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "analysis/statement_classifier.h"
#include "driver/line_reader.h"
#include "parallel/deferred_recording.h"
#include "parallel/shard_merge.h"
#include "parallel/windows.h"

namespace {

// Chunks of a window and shards of the names per thread: enough for the threads to even out
// their work, few enough that the shards' tables merge quickly.
constexpr int kChunksPerThread = 4;
constexpr int kShardsPerThread = 2;
// The recordings a window's chunks may hold back together, shared out evenly among the chunks
// that hold lines. A line may name 32 KiB of them (253 "$" bytes give 252 variables), so a chunk
// of such lines stops early and its window ends there, and later windows take smaller chunks:
// what the threads hold back stays bounded whatever the lines are.
constexpr std::size_t kWindowRecordingBytes = 8 << 20;

// Runs `work` for each of the `count` items on `threads` threads of the pool, each taking the
// next item as it finishes one; the calling thread first runs `first`, the round's serial work,
// while the others start on the items. Returns false when storage ran out.
bool run_round(WorkerPool& pool, int threads, std::size_t count,
               const std::function<void(std::size_t)>& work, const std::function<void()>& first) {
  std::atomic<std::size_t> next{0};
  try {
    run_shares(pool, threads, [&](int share) {
      if (share == 0) first();
      for (std::size_t item = next++; item < count; item = next++) work(item);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// What one chunk of a window gives in the first phase, kept per chunk for the whole run.
struct ChunkWork {
  RunCounters counters;         // the references it counts itself
  RunCounters counters_before;  // `counters` before this window, for a window ended before it
  DeferredRecordings recordings;
  std::int64_t lines = 0;        // the lines of the chunk just analysed
  std::int64_t line_base = 0;    // the lines of the file before them
  std::size_t analysed_end = 0;  // where in the window its analysis stopped
  bool stopped_early = false;    // its recordings reached their bound before its end
};

// One shard of the names, replayed in the second phase.
struct ShardWork {
  RunCounters counters;  // the counts its recordings add
  StretchGrowth growth;  // the window's growth of the progress figures, by group of 32 lines
};

void forget_recordings(ChunkWork& chunk) {
  for (RecordingStream& stream : chunk.recordings.shards) stream.used = 0;
  chunk.recordings.used = 0;
  chunk.lines = 0;
}

// Analyses the chunk's lines until its recordings reach their bound. The reader, started afresh
// where it stopped, delivers the lines it would have delivered reading on.
void analyse_chunk(const Window& window, std::size_t begin, std::size_t end,
                   std::size_t most_recordings, ChunkWork& chunk) {
  forget_recordings(chunk);
  chunk.counters_before = chunk.counters;
  chunk.stopped_early = false;
  Analysis analysis{nullptr, chunk.counters};  // every recording is held back, into no table
  analysis.deferred = &chunk.recordings;
  LineReader reader = line_reader_for_bytes(window.bytes.data() + begin, end - begin);
  char line[kLineBufferSize];
  std::int64_t lines = 0;
  while (read_line(reader, line) == ReadStatus::line) {
    classify_line(analysis, line, ++lines);
    if (chunk.recordings.used >= most_recordings && reader.begin != reader.end) {
      chunk.stopped_early = true;
      break;
    }
  }
  chunk.lines = lines;
  chunk.analysed_end = begin + reader.begin;
}

void replay_shard(const std::vector<ChunkWork>& chunks, std::size_t shard, SymbolTable& table,
                  ShardWork& work) {
  for (const ChunkWork& chunk : chunks) {
    replay_recordings(chunk.recordings.shards[shard], chunk.line_base, table, work.counters,
                      work.growth);
  }
}

void add_counters(RunCounters& into, const RunCounters& from) {
  into.variables_used += from.variables_used;
  into.variable_refs += from.variable_refs;
  into.parameters_used += from.parameters_used;
  into.parameter_refs += from.parameter_refs;
  into.procedures_named += from.procedures_named;
  into.procedure_calls += from.procedure_calls;
  into.exec_transfers += from.exec_transfers;
  into.labels_named += from.labels_named;
  into.label_jumps += from.label_jumps;
  into.dos_commands += from.dos_commands;
}

// The run's state between windows.
struct ParallelRun {
  ParallelRun(const ParallelPlan& given_plan, WorkerPool& given_pool,
              ProgressDisplay& given_progress)
      : plan(given_plan), pool(given_pool), progress(given_progress) {}
  const ParallelPlan& plan;
  WorkerPool& pool;
  ProgressDisplay& progress;
  std::vector<ChunkWork> chunks;
  std::vector<ShardWork> shards;
  std::vector<SymbolTable> tables;             // one per shard
  std::size_t chunk_bytes = plan.chunk_bytes;  // of the next window: smaller after dense lines
  std::int64_t lines_read = 0;
  std::int64_t symbol_count = 0;  // the figures after the lines read so far
  std::int64_t symbol_space = 0;
};

// Numbers the window's chunks in the file and readies the shards' groups for its lines.
void place_chunks(ParallelRun& run) {
  std::int64_t line_base = run.lines_read;
  for (ChunkWork& chunk : run.chunks) {
    chunk.line_base = line_base;
    line_base += chunk.lines;
  }
  std::int64_t first_group = (run.lines_read + 1) / 32;
  auto groups = static_cast<std::size_t>(line_base / 32 - first_group + 1);
  for (ShardWork& shard : run.shards) {
    shard.growth.first_group = first_group;
    shard.growth.groups.assign(groups, GroupGrowth{});
  }
}

// Adds the growth of group `group` of every shard to the figures.
void add_group(ParallelRun& run, std::int64_t group) {
  for (const ShardWork& shard : run.shards) {
    const GroupGrowth& growth =
        shard.growth.groups[static_cast<std::size_t>(group - shard.growth.first_group)];
    run.symbol_count += growth.symbol_count;
    run.symbol_space += growth.symbol_space;
  }
}

// The refreshes of the window's lines: the one before line 32 k shows the figures of the lines
// before it, the groups below k.
void refresh_window(ParallelRun& run, std::int64_t window_lines) {
  const ShardWork& first = run.shards.front();
  std::int64_t group = first.growth.first_group;
  std::int64_t end_group = group + static_cast<std::int64_t>(first.growth.groups.size());
  std::int64_t last_line = run.lines_read + window_lines;
  for (std::int64_t line = (run.lines_read / 32 + 1) * 32; line <= last_line; line += 32) {
    for (; group < line / 32; ++group) add_group(run, group);
    refresh_progress(run.progress, line, run.symbol_count, run.symbol_space);
  }
  for (; group < end_group; ++group) add_group(run, group);
  run.lines_read = last_line;
}

std::int64_t lines_of_chunks(const ParallelRun& run) {
  std::int64_t lines = 0;
  for (const ChunkWork& chunk : run.chunks) lines += chunk.lines;
  return lines;
}

// Ends the window's analysed bytes behind the first chunk that stopped early, if one did, and
// leaves the chunks after it to the next window as if they had not been analysed; later windows
// take chunks of about what that chunk could take, and grow back while their recordings stay
// well within bounds. Returns where the analysed bytes end.
std::size_t end_at_first_stop(ParallelRun& run, const std::vector<std::size_t>& starts,
                              std::size_t cut, std::size_t most_recordings) {
  auto stopped = std::find_if(run.chunks.begin(), run.chunks.end(),
                              [](const ChunkWork& chunk) { return chunk.stopped_early; });
  if (stopped == run.chunks.end()) {
    std::size_t most = 0;
    for (const ChunkWork& chunk : run.chunks) most = std::max(most, chunk.recordings.used);
    if (most < most_recordings / 4) {
      run.chunk_bytes = std::min(run.chunk_bytes * 2, run.plan.chunk_bytes);
    }
    return cut;
  }
  for (auto later = stopped + 1; later != run.chunks.end(); ++later) {
    forget_recordings(*later);
    later->counters = later->counters_before;
  }
  std::size_t taken = stopped->analysed_end - starts[stopped - run.chunks.begin()];
  run.chunk_bytes = std::max<std::size_t>(std::min(taken, run.chunk_bytes), 1);
  return stopped->analysed_end;
}

// The recordings each chunk that holds lines may hold back.
std::size_t recordings_per_chunk(const std::vector<std::size_t>& starts) {
  std::size_t holding = 0;
  for (std::size_t chunk = 0; chunk + 1 < starts.size(); ++chunk) {
    if (starts[chunk] < starts[chunk + 1]) ++holding;
  }
  return kWindowRecordingBytes / std::max<std::size_t>(holding, 1);
}

// The serial work hides behind the threads' rounds: a window's refreshes are printed while the
// next one is classified, and the next window is read while this one is replayed, since the
// replay reads only the recordings.
ParallelOutcome read_windows(int fd, ParallelRun& run) {
  const auto no_serial_work = [] {};
  Window window;
  bool read = fill_window(fd, window, run.chunk_bytes * run.chunks.size());
  std::int64_t unshown_lines = 0;  // the lines analysed whose refreshes are not printed yet
  for (;;) {
    if (!read) {
      refresh_window(run, unshown_lines);
      settle_progress(run.progress);
      return ParallelOutcome::read_error;
    }
    const std::size_t window_bytes = run.chunk_bytes * run.chunks.size();
    std::size_t cut = window_cut(window, window_bytes);
    if (cut == 0 && !window.file_ended) {
      // A long line's first piece is not whole yet.
      drop_returns(window);
      read = fill_window(fd, window, window.size + window_bytes);
      continue;
    }
    std::vector<std::size_t> starts = chunk_starts(window, cut, run.chunks.size());
    const std::size_t most_recordings = recordings_per_chunk(starts);
    bool stored = run_round(
        run.pool, run.plan.threads, run.chunks.size(),
        [&](std::size_t chunk) {
          analyse_chunk(window, starts[chunk], starts[chunk + 1], most_recordings,
                        run.chunks[chunk]);
        },
        [&] { refresh_window(run, unshown_lines); });
    if (!stored) break;
    cut = end_at_first_stop(run, starts, cut, most_recordings);
    place_chunks(run);
    const bool last = window.file_ended && cut == window.size;
    stored = run_round(
        run.pool, run.plan.threads, run.shards.size(),
        [&](std::size_t shard) {
          replay_shard(run.chunks, shard, run.tables[shard], run.shards[shard]);
        },
        last ? std::function<void()>(no_serial_work) : [&] {
          drop_analysed(window, cut);
          read = fill_window(fd, window, run.chunk_bytes * run.chunks.size());
        });
    if (!stored) break;
    unshown_lines = lines_of_chunks(run);
    if (last) {
      refresh_window(run, unshown_lines);
      return ParallelOutcome::complete;
    }
  }
  settle_progress(run.progress);
  return ParallelOutcome::out_of_memory;
}

ParallelOutcome order_and_merge(ParallelRun& run, SymbolTable& symbols, RunCounters& counters) {
  // The ordering copies every node: the recordings' buffers go first, so as not to add to it.
  for (ChunkWork& chunk : run.chunks) chunk.recordings.shards = {};
  bool stored = run_round(
      run.pool, run.plan.threads, run.tables.size(),
      [&](std::size_t shard) { order_symbols(run.tables[shard]); }, [] {});
  if (!stored) return ParallelOutcome::out_of_memory;
  MergePlan merge = plan_merge(run.tables, run.tables.size(), symbols);
  stored = run_round(
      run.pool, run.plan.threads, merge.offsets.size() - 1,
      [&](std::size_t piece) { merge_piece(run.tables, merge, piece, symbols); }, [] {});
  if (!stored) return ParallelOutcome::out_of_memory;
  adopt_merged_parts(run.tables, symbols);
  counters = RunCounters{};
  counters.lines_read = run.lines_read;
  for (const ChunkWork& chunk : run.chunks) add_counters(counters, chunk.counters);
  for (const ShardWork& shard : run.shards) add_counters(counters, shard.counters);
  return ParallelOutcome::complete;
}

}  // namespace

ParallelOutcome analyse_in_parallel(int fd, const ParallelPlan& plan, WorkerPool& pool,
                                    ProgressDisplay& progress, SymbolTable& symbols,
                                    RunCounters& counters) {
  ParallelRun run(plan, pool, progress);
  auto threads = static_cast<std::size_t>(plan.threads);
  run.chunks.resize(threads * kChunksPerThread);
  run.shards.resize(threads * kShardsPerThread);
  for (ChunkWork& chunk : run.chunks) chunk.recordings.shards.resize(run.shards.size());
  run.tables.resize(run.shards.size());
  for (SymbolTable& table : run.tables) table.no_line_numbers = symbols.no_line_numbers;
  ParallelOutcome outcome = read_windows(fd, run);
  if (outcome != ParallelOutcome::complete) return outcome;
  finish_progress(progress, run.lines_read, run.symbol_count, run.symbol_space);
  return order_and_merge(run, symbols, counters);
}
