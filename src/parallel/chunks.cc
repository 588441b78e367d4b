// The chunks: their classification in batches bounded by the recordings they hold back, their
// replay shard by shard, and their cutting out of the file.
#include "parallel/chunks.h"

#include <algorithm>
#include <cstring>

#include "analysis/statement_classifier.h"
#include "reading/line_reader.h"

void reset_chunk(Chunk& chunk, std::size_t shards) {
  chunk.size = 0;
  chunk.analysed = 0;
  chunk.lines = 0;
  chunk.line_base = -1;
  chunk.counters = RunCounters{};
  chunk.recordings.shards.resize(shards);
  forget_recordings(chunk);
  chunk.shards_done = 0;
  chunk.growth.resize(shards);
  for (StretchGrowth& growth : chunk.growth) growth.groups.clear();
  chunk.batches = 0;
  chunk.finished = false;
  chunk.classifying = false;
  chunk.first_stop = 0;
  chunk.most_held = 0;
}

bool classify_chunk(Chunk& chunk, std::size_t most_recordings) {
  Analysis analysis{nullptr, chunk.counters};  // every recording is held back, into no table
  analysis.deferred = &chunk.recordings;
  // The reader, started afresh where the chunk stopped, delivers the lines it would have
  // delivered reading on.
  LineReader reader =
      line_reader_for_bytes(chunk.bytes.bytes.get() + chunk.analysed, chunk.size - chunk.analysed);
  // Aligned to a cache line, so that the searches over the line (strchr, memchr) and its copies
  // read no line in two pieces, which on long lines was measurably slower
  // (docs/performance-log.md).
  alignas(64) char line[kLineBufferSize];
  bool stopped = false;
  while (read_line(reader, line) == ReadStatus::line) {
    classify_line(analysis, line, ++chunk.lines);
    if (chunk.recordings.used >= most_recordings && reader.begin != reader.end) {
      stopped = true;
      break;
    }
  }
  chunk.analysed += reader.begin;
  if (stopped && chunk.first_stop == 0) chunk.first_stop = chunk.analysed;
  chunk.most_held = std::max(chunk.most_held, chunk.recordings.used);
  return !stopped;
}

void classify_into_table(Chunk& chunk, SymbolTable& table) {
  Analysis analysis{&table, chunk.counters};
  LineReader reader = line_reader_for_bytes(chunk.bytes.bytes.get(), chunk.size);
  StretchGrowth& growth = chunk.growth.front();
  growth.first_group = (chunk.line_base + 1) / 32;
  GroupTally tally;
  alignas(64) char line[kLineBufferSize];  // as in classify_chunk
  while (read_line(reader, line) == ReadStatus::line) {
    std::int64_t number = chunk.line_base + ++chunk.lines;
    if (number / 32 != tally.group) tally_group(tally, number / 32, growth, table);
    classify_line(analysis, line, number);
  }
  tally_group(tally, -1, growth, table);
  chunk.analysed = chunk.size;
}

void replay_batch(Chunk& chunk, std::size_t shard, SymbolTable& table, RunCounters& counters) {
  StretchGrowth& growth = chunk.growth[shard];
  if (growth.groups.empty()) growth.first_group = (chunk.line_base + 1) / 32;
  auto groups =
      static_cast<std::size_t>((chunk.line_base + chunk.lines) / 32 - growth.first_group + 1);
  if (growth.groups.size() < groups) growth.groups.resize(groups);
  replay_recordings(chunk.recordings.shards[shard], chunk.line_base, table, counters, growth);
}

void forget_recordings(Chunk& chunk) {
  for (RecordingStream& stream : chunk.recordings.shards) stream.used = 0;
  chunk.recordings.used = 0;
}

bool plan_chunk(ChunkPlanner& planner, Chunk& chunk, std::size_t chunk_bytes) {
  Window& window = planner.window;
  for (;;) {
    if (window.size < chunk_bytes && !window.file_ended && !planner.read_failed &&
        !fill_window(planner.fd, planner.read_bytes, window, chunk_bytes)) {
      planner.read_failed = true;
    }
    std::size_t cut = window_cut(window, chunk_bytes);
    if (cut > 0) {
      // The chunk takes the window's buffer, and the window keeps only the bytes behind the
      // cut, mostly the start of one line: no chunk's bytes are copied.
      std::size_t rest = window.size - cut;
      std::swap(chunk.bytes, window.bytes);
      chunk.size = cut;
      make_room(window.bytes, std::max(rest, chunk_bytes), 0);
      std::memcpy(window.bytes.bytes.get(), chunk.bytes.bytes.get() + cut, rest);
      window.size = rest;
      return true;
    }
    // Nothing whole is left: the data has ended, or a read failed after the last whole line.
    if (window.file_ended || planner.read_failed) return false;
    // A long line's first piece is not whole yet.
    drop_returns(window);
    if (!fill_window(planner.fd, planner.read_bytes, window, window.size + chunk_bytes)) {
      planner.read_failed = true;
    }
  }
}
