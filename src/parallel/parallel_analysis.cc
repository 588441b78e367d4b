// The analysis as a pipeline over the run's pool, in one round: any thread takes whatever work is
// ready, in this order: the refreshes of the oldest chunk once every shard has replayed it, a
// shard's replay of the next chunk it is due, a chunk's classification, and the cutting of the
// next chunk out of the file. A chunk waits for nothing but the chunks before it in its shards,
// so no round ends before all its threads meet, and a thread the system holds back delays only
// the chunk it works on. On one thread the same work comes one chunk after another.
#include "parallel/parallel_analysis.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <mutex>
#include <new>
#include <vector>

#include "parallel/chunks.h"
#include "parallel/shard_merge.h"
#include "platform/descriptor_io.h"
#include "threads/waiting_room.h"

namespace {

// Chunks in flight and shards of the names per thread: enough for the threads to even out their
// work, few enough that the shards' tables merge quickly.
constexpr std::size_t kChunksPerThread = 3;
constexpr std::size_t kShardsPerThread = 2;
// The recordings the chunks in flight may hold back together, shared out evenly among them. A
// line may name 32 KiB of them (253 "$" bytes give 252 variables), so a chunk of such lines
// stops at its share, is replayed, and goes on: what is held back stays bounded whatever the
// lines are.
constexpr std::size_t kHeldRecordingBytes = 8 << 20;

struct ShardState {
  std::size_t next_chunk = 0;  // the number of the chunk it replays next
  int replayed = 0;            // batches of that chunk it has replayed
  bool busy = false;
  RunCounters counters;  // the counts its replays add
};

// plan: cut the next chunk and classify it; classify: go on with a chunk that stopped.
enum class Work { wait, plan, classify, replay, refresh, done };

struct Task {
  Work work = Work::wait;
  std::size_t chunk = 0;   // its number: the first of them for a replay
  std::size_t chunks = 1;  // a replay's: the shard replays this many chunks in a row
  std::size_t shard = 0;
};

// The most chunks one replay takes in a row: enough that a shard which has fallen behind catches
// up in one task, few enough that the refreshes follow soon.
constexpr std::size_t kChunksPerReplay = 8;

// The run's state; the fields from `mutex` on are guarded by it. A chunk belongs to the thread
// whose task works on it, a shard's table to the thread replaying into it, the planner to the
// thread planning, and the progress figures to the thread refreshing.
struct Pipeline {
  Pipeline(const ParallelPlan& given_plan, WorkerPool& given_pool,
           const ProgressRefresh& given_refresh)
      : plan(given_plan), pool(given_pool), refresh(given_refresh) {}
  const ParallelPlan& plan;
  WorkerPool& pool;
  const ProgressRefresh& refresh;
  std::size_t most_recordings = 0;  // a chunk's share of the recordings held back
  ChunkPlanner planner;
  std::vector<SymbolTable> tables;  // one per shard
  // The progress figures after the chunks refreshed so far, and what the lines beyond them add.
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
  std::deque<GroupGrowth> pending;  // by group from `pending_group` on
  std::int64_t pending_group = 0;
  std::mutex mutex{};
  WaitingRoom waiting{};
  std::vector<Chunk> slots;  // chunk n in slots[n % slots.size()]
  std::vector<ShardState> shards;
  std::size_t chunk_bytes = 0;      // about the size of the next chunk cut
  std::size_t largest_chunk = 0;    // what chunk_bytes grows back to
  bool lone_chunks = false;         // a lone thread's large chunks, until it holds recordings back
  bool sparse_chunks_grow = false;  // chunks that name little grow; not when a test sets the size
  std::size_t planned = 0;          // chunks cut, and taken for their first classification
  std::size_t refreshed = 0;        // chunks done; their slots are free
  std::size_t based = 0;            // chunks whose line base is known and final
  std::int64_t next_base = 0;       // the line base of chunk `based`
  bool planning = false;
  bool planned_all = false;
  bool refreshing = false;
  bool out_of_storage = false;
  RunCounters chunk_counters;  // what the chunks refreshed counted themselves
};

Chunk& slot_of(Pipeline& run, std::size_t chunk) { return run.slots[chunk % run.slots.size()]; }

bool replayed_by_all(Pipeline& run, std::size_t chunk) {
  return std::all_of(run.shards.begin(), run.shards.end(),
                     [chunk](const ShardState& shard) { return shard.next_chunk > chunk; });
}

// Whether shard `state` may replay the next batch of the chunk it is due.
bool batch_ready(Pipeline& run, const ShardState& state) {
  if (state.busy || state.next_chunk >= run.planned) return false;
  const Chunk& chunk = slot_of(run, state.next_chunk);
  return !chunk.classifying && chunk.line_base >= 0 && chunk.batches > state.replayed;
}

// The replay a shard may take now: the chunk it is due, and those after it whose classification
// is done; nothing when its due chunk's batch is not ready.
Task replay_of(Pipeline& run, std::size_t shard) {
  const ShardState& state = run.shards[shard];
  if (!batch_ready(run, state)) return {};
  std::size_t chunks = 1;
  while (chunks < kChunksPerReplay && slot_of(run, state.next_chunk + chunks - 1).finished &&
         state.next_chunk + chunks < run.planned) {
    const Chunk& next = slot_of(run, state.next_chunk + chunks);
    if (next.classifying || next.line_base < 0 || next.batches == 0) break;
    ++chunks;
  }
  return {Work::replay, state.next_chunk, chunks, shard};
}

// The next task for thread `me` of `threads`. Each thread replays its own shards first, so that
// a shard's table stays in the caches of one processor, and another's only when it has nothing
// else to do.
Task next_task(Pipeline& run, std::size_t me, std::size_t threads) {
  if (run.out_of_storage) return {Work::done};
  if (!run.refreshing && run.refreshed < run.planned && replayed_by_all(run, run.refreshed)) {
    return {Work::refresh, run.refreshed};
  }
  for (std::size_t shard = me; shard < run.shards.size(); shard += threads) {
    if (Task task = replay_of(run, shard); task.work == Work::replay) return task;
  }
  for (std::size_t chunk = run.refreshed; chunk < run.planned; ++chunk) {
    const Chunk& held = slot_of(run, chunk);
    if (!held.classifying && !held.finished && held.batches > 0 &&
        held.shards_done == static_cast<int>(run.shards.size())) {
      return {Work::classify, chunk};
    }
  }
  if (!run.planning && !run.planned_all && run.planned < run.refreshed + run.slots.size()) {
    return {Work::plan, run.planned};
  }
  for (std::size_t shard = 0; shard < run.shards.size(); ++shard) {
    if (Task task = replay_of(run, shard); task.work == Work::replay) return task;
  }
  if (run.planned_all && run.refreshed == run.planned) return {Work::done};
  return {Work::wait};
}

// Marks the task as taken, so that no other thread takes it.
void take(Pipeline& run, const Task& task) {
  if (task.work == Work::plan) run.planning = true;
  if (task.work == Work::refresh) run.refreshing = true;
  if (task.work == Work::replay) run.shards[task.shard].busy = true;
  if (task.work == Work::classify) {
    Chunk& chunk = slot_of(run, task.chunk);
    chunk.classifying = true;
    chunk.shards_done = 0;
  }
}

// Gives the chunks whose line bases have become known their bases: a chunk's is known once every
// chunk before it is classified to its end.
void settle_bases(Pipeline& run) {
  while (run.based < run.planned) {
    Chunk& chunk = slot_of(run, run.based);
    if (chunk.line_base < 0) chunk.line_base = run.next_base;
    if (!chunk.finished) return;
    run.next_base += chunk.lines;
    ++run.based;
  }
}

// Later chunks are cut smaller behind one that stopped at its share of the recordings, about what
// it classified before that, and grow back behind those that stay well within it. Lines that
// name little (long messages, comments) make chunks that are quickly done, and the threads then
// spend their time handing them over, most of it in the system (LONG.PRJ, long lines among few
// names, in docs/performance-log.md). Behind a chunk whose recordings stay under a sixteenth of its
// bytes the chunks grow, up to kLoneChunkBytes, and go back to their usual size behind one that
// does not.
void adapt_chunk_size(Pipeline& run, const Chunk& chunk) {
  if (!chunk.finished && chunk.first_stop == chunk.analysed) {
    run.chunk_bytes = std::max<std::size_t>(std::min(run.chunk_bytes, chunk.first_stop), 1);
    return;
  }
  if (!chunk.finished || chunk.first_stop != 0 || chunk.most_held >= run.most_recordings / 4) {
    return;
  }
  const bool sparse = run.sparse_chunks_grow && chunk.most_held < chunk.size / 16;
  const std::size_t largest =
      sparse ? std::max(run.largest_chunk, kLoneChunkBytes) : run.largest_chunk;
  run.chunk_bytes = std::min(run.chunk_bytes * 2, largest);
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

// Adds the figures of the groups below `group` to the running figures.
void add_groups_below(Pipeline& run, std::int64_t group) {
  for (; run.pending_group < group && !run.pending.empty(); ++run.pending_group) {
    run.symbol_count += run.pending.front().symbol_count;
    run.symbol_space += run.pending.front().symbol_space;
    run.pending.pop_front();
  }
  run.pending_group = std::max(run.pending_group, group);
}

// The refreshes of the chunk's lines: the one before line 32 k shows the figures of the lines
// before it, the groups below k, which may hold lines of the chunks before.
void refresh_chunk(Pipeline& run, const Chunk& chunk) {
  for (const StretchGrowth& growth : chunk.growth) {
    for (std::size_t i = 0; i < growth.groups.size(); ++i) {
      auto at = static_cast<std::size_t>(growth.first_group + static_cast<std::int64_t>(i) -
                                         run.pending_group);
      if (run.pending.size() <= at) run.pending.resize(at + 1);
      run.pending[at].symbol_count += growth.groups[i].symbol_count;
      run.pending[at].symbol_space += growth.groups[i].symbol_space;
    }
  }
  std::int64_t last_line = chunk.line_base + chunk.lines;
  for (std::int64_t line = (chunk.line_base / 32 + 1) * 32; line <= last_line; line += 32) {
    add_groups_below(run, line / 32);
    run.refresh(RefreshPoint::every_32_lines, {line, run.symbol_count, run.symbol_space});
  }
}

// Offers the change to one waiting thread, which on taking a task offers the next while work is
// left (see work_through): the threads come one by one as far as there is work for them. Waking
// them all at every change made quickly classified chunks a crowd at the lock, the threads'
// time going to the system (docs/performance-log.md).
void wake_waiting(Pipeline& run) { offer_work(run.waiting); }

bool is_work(const Task& task) { return task.work != Work::wait && task.work != Work::done; }

// Classifies the chunk, taken by this thread, with the lock released, and notes its batch.
void classify_taken(Pipeline& run, Chunk& chunk, std::unique_lock<std::mutex>& lock) {
  // A lone thread records straight into its table while the table is small: one thread's
  // chunks come one after another, so the chunk's line base is known.
  SymbolTable* direct = nullptr;
  if (run.tables.size() == 1 && chunk.batches == 0 && chunk.line_base >= 0 &&
      run.tables.front().nodes.count < kCachedNodes) {
    direct = &run.tables.front();
  } else if (run.lone_chunks) {
    // Held back, the recordings are replayed from the caches only out of small chunks: large
    // ones left them to memory (docs/performance-log.md).
    run.lone_chunks = false;
    run.largest_chunk = kParallelChunkBytes;
    run.chunk_bytes = std::min(run.chunk_bytes, kParallelChunkBytes);
  }
  lock.unlock();
  if (chunk.batches > 0) forget_recordings(chunk);
  bool finished = true;
  if (direct != nullptr) {
    classify_into_table(chunk, *direct);
  } else {
    finished = classify_chunk(chunk, run.most_recordings);
  }
  lock.lock();
  chunk.classifying = false;
  chunk.finished = finished;
  ++chunk.batches;
  adapt_chunk_size(run, chunk);
  settle_bases(run);
}

// Cuts the next chunk and classifies it on this thread, whose caches then hold its bytes; the
// next chunk can be cut as soon as this one is.
void plan_and_classify(Pipeline& run, Chunk& chunk, std::unique_lock<std::mutex>& lock) {
  const std::size_t chunk_bytes = run.chunk_bytes;
  lock.unlock();
  reset_chunk(chunk, run.shards.size());
  bool planned = plan_chunk(run.planner, chunk, chunk_bytes);
  lock.lock();
  run.planning = false;
  if (!planned) {
    run.planned_all = true;
    return;
  }
  ++run.planned;
  chunk.classifying = true;
  settle_bases(run);
  wake_waiting(run);
  classify_taken(run, chunk, lock);
}

// Does the task, with the lock released, and notes what it leaves done.
void work_on(Pipeline& run, const Task& task, std::unique_lock<std::mutex>& lock) {
  Chunk& chunk = slot_of(run, task.chunk);
  if (task.work == Work::plan) {
    plan_and_classify(run, chunk, lock);
  } else if (task.work == Work::classify) {
    classify_taken(run, chunk, lock);
  } else if (task.work == Work::replay) {
    ShardState& shard = run.shards[task.shard];
    lock.unlock();
    for (std::size_t i = 0; i < task.chunks; ++i) {
      replay_batch(slot_of(run, task.chunk + i), task.shard, run.tables[task.shard],
                   shard.counters);
    }
    lock.lock();
    shard.busy = false;
    for (std::size_t i = 0; i < task.chunks; ++i) {
      Chunk& replayed = slot_of(run, task.chunk + i);
      ++replayed.shards_done;
      ++shard.replayed;
      if (replayed.finished) {
        ++shard.next_chunk;
        shard.replayed = 0;
      }
    }
  } else if (task.work == Work::refresh) {
    lock.unlock();
    refresh_chunk(run, chunk);
    lock.lock();
    run.refreshing = false;
    add_counters(run.chunk_counters, chunk.counters);
    ++run.refreshed;
  }
}

// Thread `me`'s share: task after task until the pipeline is done, or storage runs out.
void work_through(Pipeline& run, std::size_t me, std::size_t threads) {
  std::unique_lock<std::mutex> lock(run.mutex);
  for (;;) {
    Task task = next_task(run, me, threads);
    if (task.work == Work::done) break;
    if (task.work == Work::wait) {
      wait_for_offer(run.waiting, lock);
      continue;
    }
    take(run, task);
    if (is_work(next_task(run, me, threads))) offer_work(run.waiting);
    try {
      work_on(run, task, lock);
    } catch (const std::bad_alloc&) {
      if (!lock.owns_lock()) lock.lock();
      run.out_of_storage = true;
    }
    wake_waiting(run);
  }
  close_room(run.waiting);
}

// Runs `work` for each of the `count` items on the plan's threads, each taking the next item as
// it finishes one. Returns false when storage ran out.
bool run_items(Pipeline& run, std::size_t count, const std::function<void(std::size_t)>& work) {
  std::mutex mutex;
  std::size_t next = 0;
  auto take_next = [&] {
    std::lock_guard<std::mutex> lock(mutex);
    return next++;
  };
  try {
    run.pool.run_shares(run.plan.threads, [&](int) {
      for (std::size_t item = take_next(); item < count; item = take_next()) work(item);
    });
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// Orders the shards' tables and merges them into `symbols`; a single shard's table is the run's.
bool order_and_merge(Pipeline& run, SymbolTable& symbols) {
  if (run.tables.size() == 1) {
    order_symbols(run.tables.front());
    symbols = std::move(run.tables.front());
    return true;
  }
  if (!run_items(run, run.tables.size(),
                 [&](std::size_t shard) { sort_symbols(run.tables[shard]); })) {
    return false;
  }
  MergePlan merge = plan_merge(run.tables, run.tables.size(), symbols);
  if (!run_items(run, merge.offsets.size() - 1,
                 [&](std::size_t piece) { merge_piece(run.tables, merge, piece, symbols); })) {
    return false;
  }
  adopt_merged_parts(run.tables, symbols);
  return true;
}

}  // namespace

ParallelOutcome analyse_in_parallel(int fd, const ParallelPlan& plan, WorkerPool& pool,
                                    const ProgressRefresh& refresh, SymbolTable& symbols,
                                    RunCounters& counters) {
  Pipeline run(plan, pool, refresh);
  const auto threads = static_cast<std::size_t>(std::max(plan.threads, 1));
  run.slots.resize(threads * kChunksPerThread);
  run.shards.resize(threads == 1 ? 1 : threads * kShardsPerThread);
  run.tables.resize(run.shards.size());
  for (SymbolTable& table : run.tables) table.no_line_numbers = symbols.no_line_numbers;
  run.most_recordings = kHeldRecordingBytes / run.slots.size();
  run.chunk_bytes = plan.chunk_bytes > 0 ? plan.chunk_bytes
                    : threads == 1       ? kLoneChunkBytes
                                         : kParallelChunkBytes;
  run.largest_chunk = run.chunk_bytes;
  run.lone_chunks = plan.chunk_bytes == 0 && threads == 1;
  run.sparse_chunks_grow = plan.chunk_bytes == 0;
  run.planner.fd = fd;
  run.planner.read_bytes = plan.read_bytes != nullptr ? plan.read_bytes : read_descriptor;
  try {
    pool.run_shares(static_cast<int>(threads), [&run, threads](int share) {
      work_through(run, static_cast<std::size_t>(share), threads);
    });
  } catch (const std::bad_alloc&) {
    run.out_of_storage = true;
  }
  if (run.out_of_storage || run.planner.read_failed) {
    refresh(RefreshPoint::stopped_early, {});
    return run.out_of_storage ? ParallelOutcome::out_of_memory : ParallelOutcome::read_error;
  }
  add_groups_below(run, run.next_base / 32 + 1);
  refresh(RefreshPoint::after_the_last_line, {run.next_base, run.symbol_count, run.symbol_space});
  // The chunks' buffers go first, so as not to add to the ordering.
  run.slots = std::vector<Chunk>();
  if (!order_and_merge(run, symbols)) return ParallelOutcome::out_of_memory;
  counters = RunCounters{};
  counters.lines_read = run.next_base;
  add_counters(counters, run.chunk_counters);
  for (const ShardState& shard : run.shards) add_counters(counters, shard.counters);
  return ParallelOutcome::complete;
}
