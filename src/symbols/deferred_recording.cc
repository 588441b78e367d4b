// Deferred recordings. Each one is stored as its kind, its counter, its name's length, its line in
// four bytes and the low half of its name's hash in four more, then the name's bytes, which the
// replay passes on in place. The hash chose the shard by its high half; the low half, all that
// the index reads of it, goes with the recording, so that the replay hashes no name again.
#include "symbols/deferred_recording.h"

#include <algorithm>
#include <cstring>

#include "symbols/name_index.h"

namespace {

// The counters a recording may count in, by the index a stored recording keeps.
constexpr std::int64_t RunCounters::*kRecordingCounters[] = {
    &RunCounters::variables_used,  &RunCounters::parameters_used, &RunCounters::procedures_named,
    &RunCounters::procedure_calls, &RunCounters::exec_transfers,  &RunCounters::labels_named,
    &RunCounters::label_jumps,     &RunCounters::dos_commands,
};

constexpr std::size_t kLineAt = 3;
constexpr std::size_t kTagAt = 7;
constexpr std::size_t kHeaderBytes = 11;

unsigned char counter_index(std::int64_t RunCounters::*counter) {
  unsigned char index = 0;
  while (kRecordingCounters[index] != counter) ++index;
  return index;
}

std::string_view name_at(const unsigned char* recording) {
  return {reinterpret_cast<const char*>(recording + kHeaderBytes), recording[2]};
}

// The low half of the name's hash, the index's tag; the table takes no more of it.
std::uint64_t hash_at(const unsigned char* recording) {
  std::uint32_t tag = 0;
  std::memcpy(&tag, recording + kTagAt, sizeof tag);
  return tag;
}

const unsigned char* after(const unsigned char* recording) {
  return recording + kHeaderBytes + recording[2];
}

// Gives the stream room for half as many bytes again as `needed`, at least a few recordings'.
void grow_stream(RecordingStream& stream, std::size_t needed) {
  std::size_t capacity = std::max<std::size_t>(needed + needed / 2, 1024);
  auto grown = std::make_unique_for_overwrite<unsigned char[]>(capacity);
  if (stream.used > 0) std::memcpy(grown.get(), stream.bytes.get(), stream.used);
  stream.bytes = std::move(grown);
  stream.capacity = capacity;
}

// How many recordings ahead the places, and then the nodes, are fetched: far enough for the
// memory to answer, near enough that what is fetched is still there.
constexpr std::size_t kPlacesAhead = 16;
constexpr std::size_t kNodesAhead = 8;

}  // namespace

std::size_t shard_of_hash(std::uint64_t hash, std::size_t shard_count) {
  // The index places a name by the low bits of the same hash: the shards take the high ones, so
  // that each shard's index still spreads its names over all its places.
  std::uint64_t high = hash >> 32;
  return static_cast<std::size_t>((high * shard_count) >> 32);
}

void defer_recording(DeferredRecordings& recordings, std::string_view name, SymbolKind kind,
                     std::int64_t line, std::int64_t RunCounters::*counter) {
  const std::uint64_t hash = seeded_name_hash(name, recordings.name_seed);
  RecordingStream& stream = recordings.shards[shard_of_hash(hash, recordings.shards.size())];
  const std::size_t at = stream.used;
  const std::size_t size = kHeaderBytes + name.size();
  if (at + size > stream.capacity) grow_stream(stream, at + size);
  stream.used += size;
  recordings.used += size;
  unsigned char* bytes = stream.bytes.get() + at;
  auto part_line = static_cast<std::uint32_t>(line);
  auto tag = static_cast<std::uint32_t>(hash);
  bytes[0] = static_cast<unsigned char>(kind);
  bytes[1] = counter_index(counter);
  bytes[2] = static_cast<unsigned char>(name.size());
  std::memcpy(bytes + kLineAt, &part_line, sizeof part_line);
  std::memcpy(bytes + kTagAt, &tag, sizeof tag);
  std::memcpy(bytes + kHeaderBytes, name.data(), name.size());
}

void tally_group(GroupTally& tally, std::int64_t group, StretchGrowth& growth,
                 const SymbolTable& table) {
  if (tally.group >= 0) {
    auto at = static_cast<std::size_t>(tally.group - growth.first_group);
    if (growth.groups.size() <= at) growth.groups.resize(at + 1);
    growth.groups[at].symbol_count += table.symbol_count - tally.start.symbol_count;
    growth.groups[at].symbol_space += table.symbol_space - tally.start.symbol_space;
  }
  tally.group = group;
  tally.start = GroupGrowth{table.symbol_count, table.symbol_space};
}

void replay_recordings(const RecordingStream& stream, std::int64_t line_base, SymbolTable& table,
                       RunCounters& counters, StretchGrowth& growth) {
  const unsigned char* bytes = stream.bytes.get();
  const unsigned char* end = bytes + stream.used;
  // The recordings whose places, and whose nodes, are fetched next.
  const unsigned char* to_place = bytes;
  std::size_t placed = 0;  // recordings whose places are fetched so far
  const unsigned char* to_node = bytes;
  std::size_t node_number = 0;  // the recording at to_node
  GroupTally tally;
  for (std::size_t at = 0; bytes != end; ++at) {
    for (; placed < at + kPlacesAhead && to_place != end; ++placed) {
      fetch_place(table, hash_at(to_place));
      to_place = after(to_place);
    }
    for (; node_number < at + kNodesAhead && to_node != end; ++node_number)
      to_node = after(to_node);
    if (to_node != end) fetch_node(table, hash_at(to_node));
    std::uint32_t part_line = 0;
    std::memcpy(&part_line, bytes + kLineAt, sizeof part_line);
    std::int64_t line = line_base + part_line;
    if (line / 32 != tally.group) tally_group(tally, line / 32, growth, table);
    std::string_view name = name_at(bytes);
    record_hashed(table, name, name_key(name), hash_at(bytes), static_cast<SymbolKind>(bytes[0]),
                  line, counters.*kRecordingCounters[bytes[1]]);
    bytes = after(bytes);
  }
  tally_group(tally, -1, growth, table);
}
