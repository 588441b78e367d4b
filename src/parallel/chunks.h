// The chunks of the analysis: parts of the file cut at line ends, each classified by one thread
// at a time with lines numbered from 1 within it, its recordings held back one stream per shard
// until the shards replay them in line order. A chunk whose recordings reach their bound stops
// at a line end, is replayed so far, and goes on from there: what a chunk holds back stays
// bounded whatever its lines are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "parallel/read_window.h"
#include "symbols/deferred_recording.h"
#include "symbols/run_counters.h"

struct Chunk {
  ByteBuffer bytes;  // the chunk's bytes, the window's buffer as it was cut
  std::size_t size = 0;
  std::size_t analysed = 0;           // bytes classified so far; a stopped chunk goes on from here
  std::int64_t lines = 0;             // lines classified so far
  std::int64_t line_base = -1;        // lines of the file before the chunk; -1 until known
  RunCounters counters;               // the references its classification counts itself
  DeferredRecordings recordings;      // the recordings of its current batch, a stream a shard
  std::vector<StretchGrowth> growth;  // what its recordings add to the figures, a shard each
  int batches = 0;                    // batches of recordings classified so far
  bool finished = false;              // its last batch reaches the chunk's end
  bool classifying = false;
  int shards_done = 0;         // shards that have replayed the latest batch
  std::size_t first_stop = 0;  // bytes classified before its first batch stopped at the bound;
                               // 0 when none did
  std::size_t most_held = 0;   // the most recordings one of its batches held, in bytes
};

// Readies a chunk slot for a new part of the file, keeping its buffers.
void reset_chunk(Chunk& chunk, std::size_t shards);

// Classifies the chunk's lines from where it stopped until its recordings reach `most_recordings`
// or the chunk ends, and returns whether it ended; `batches` and `finished` are left to the
// caller. Throws std::bad_alloc when storage runs out.
bool classify_chunk(Chunk& chunk, std::size_t most_recordings);

// Classifies the whole chunk, whose line base is known, recording straight into `table`, the
// only shard's, with what each line adds to the figures noted by its group, and the counts in
// the chunk's counters: what a lone thread does while its table is small enough to stay in the
// caches, where holding recordings back and fetching ahead only cost. Throws std::bad_alloc.
void classify_into_table(Chunk& chunk, SymbolTable& table);

// Replays the latest batch of shard `shard` of `chunk` into `table`, its counts into `counters`,
// and notes what each recording adds to the figures.
void replay_batch(Chunk& chunk, std::size_t shard, SymbolTable& table, RunCounters& counters);

// Forgets the chunk's replayed recordings before its classification goes on; `shards_done` is
// left to the caller.
void forget_recordings(Chunk& chunk);

// What cuts the file into chunks: the window of bytes read ahead of them.
struct ChunkPlanner {
  int fd = -1;
  ReadBytes read_bytes = nullptr;
  Window window;
  bool read_failed = false;  // the whole lines read before the failure are still cut up
};

// Cuts the next chunk, of about `chunk_bytes`, out of the file into `chunk` (already reset),
// reading ahead as needed. False when none is left: the file's data ended, or a read failed
// and every whole line read before it is in a chunk. Throws std::bad_alloc.
bool plan_chunk(ChunkPlanner& planner, Chunk& chunk, std::size_t chunk_bytes);
