// Recordings held back: a run spread over threads analyses several chunks of its file at once,
// each chunk keeping its recordings, and replays them afterwards into the table of each name's
// shard, chunk after chunk, so that every name's recordings still arrive in line order. It needs
// the symbol table alone, so that the classifier can hold its recordings back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

// The recordings of one chunk for one shard, in the order the analysis made them.
struct RecordingStream {
  // Left uninitialised: only the bytes [0, used) are ever read, and each was written first, so
  // room grown ahead is never touched before it is used.
  std::unique_ptr<unsigned char[]> bytes;
  std::size_t capacity = 0;  // the size of `bytes`
  std::size_t used = 0;      // bytes of `bytes` that hold recordings
};

// One chunk's recordings: a stream per shard.
struct DeferredRecordings {
  std::vector<RecordingStream> shards;
  std::uint64_t name_seed = run_name_seed();  // the run's, kept at hand for every recording
  std::size_t used = 0;                       // bytes in use in all the shards' streams together
};

// The shard among `shard_count` of the name whose name_hash is `hash`: the same for every
// recording of one name, and names spread evenly over the shards.
std::size_t shard_of_hash(std::uint64_t hash, std::size_t shard_count);

// Appends one recording of `name` (at most 254 bytes) to the stream of its shard. `line` counts
// within the chunk, from 1, and stays below 2^32.
void defer_recording(DeferredRecordings& recordings, std::string_view name, SymbolKind kind,
                     std::int64_t line, std::int64_t RunCounters::*counter);

// What the recordings of one group of 32 lines (line number / 32) add to the progress figures.
struct GroupGrowth {
  std::int64_t symbol_count = 0;
  std::int64_t symbol_space = 0;
};

// The growth of consecutive groups, the first of them `first_group`.
struct StretchGrowth {
  std::int64_t first_group = 0;
  std::vector<GroupGrowth> groups;
};

// The growth of a table's totals over the recordings of one group of lines, taken when the
// lines move on to another group rather than after every recording: a load of the totals just
// after a recording stored them waits until the stores reach the cache, behind any earlier store
// to a piece that is not there yet.
struct GroupTally {
  std::int64_t group = -1;  // the group of the lines recorded since `start`; -1 before the first
  GroupGrowth start;        // the table's totals then
};

// Adds to the tally's group in `growth`, which grows to hold it, what `table`'s totals grew by
// since the tally began, and begins the tally of `group` (-1 when the lines have ended).
void tally_group(GroupTally& tally, std::int64_t group, StretchGrowth& growth,
                 const SymbolTable& table);

// Records the recordings of `stream` into `table`, each line moved on by `line_base`, exactly as
// record_in_table records them, their counts going to `counters`, and adds what each one adds
// to the table's symbol count and space to the group of its line in `growth`, which covers all
// their lines. Each name goes in under the hash the recording carries, which is the one the
// table would give it when the table's seed is the run's, as a run's tables all have; the index
// places and nodes of later recordings are fetched ahead, so that the table's waits for memory
// overlap. Throws std::bad_alloc when storage is exhausted.
void replay_recordings(const RecordingStream& stream, std::int64_t line_base, SymbolTable& table,
                       RunCounters& counters, StretchGrowth& growth);
