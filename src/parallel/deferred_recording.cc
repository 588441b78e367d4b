// Deferred recordings. Each one is stored as its kind, its counter, its name's length and its
// line in four bytes, then the name with its terminator, which the replay passes on in place.
#include "parallel/deferred_recording.h"

#include <cstring>

#include "symbols/name_index.h"

namespace {

// The counters a recording may count in, by the index a stored recording keeps.
constexpr std::int64_t RunCounters::*kRecordingCounters[] = {
    &RunCounters::variables_used,  &RunCounters::parameters_used, &RunCounters::procedures_named,
    &RunCounters::procedure_calls, &RunCounters::exec_transfers,  &RunCounters::labels_named,
    &RunCounters::label_jumps,     &RunCounters::dos_commands,
};

constexpr std::size_t kHeaderBytes = 7;

unsigned char counter_index(std::int64_t RunCounters::*counter) {
  unsigned char index = 0;
  while (kRecordingCounters[index] != counter) ++index;
  return index;
}

}  // namespace

std::size_t shard_of_name(const char* name, std::size_t shard_count) {
  // The index places a name by the low bits of the same hash: the shards take the high ones, so
  // that each shard's index still spreads its names over all its places.
  std::uint64_t high = name_hash(name, name_key(name)) >> 32;
  return static_cast<std::size_t>((high * shard_count) >> 32);
}

void defer_recording(DeferredRecordings& recordings, const char* name, SymbolKind kind,
                     std::int64_t line, std::int64_t RunCounters::*counter) {
  std::size_t length = std::strlen(name);
  RecordingStream& stream = recordings.shards[shard_of_name(name, recordings.shards.size())];
  std::size_t at = stream.used;
  stream.used += kHeaderBytes + length + 1;
  recordings.used += kHeaderBytes + length + 1;
  if (stream.used > stream.bytes.size()) stream.bytes.resize(stream.used * 2);
  unsigned char* bytes = stream.bytes.data() + at;
  auto part_line = static_cast<std::uint32_t>(line);
  bytes[0] = static_cast<unsigned char>(kind);
  bytes[1] = counter_index(counter);
  bytes[2] = static_cast<unsigned char>(length);
  std::memcpy(bytes + 3, &part_line, sizeof part_line);
  std::memcpy(bytes + kHeaderBytes, name, length + 1);
}

void replay_recordings(const RecordingStream& stream, std::int64_t line_base, SymbolTable& table,
                       RunCounters& counters, StretchGrowth& growth) {
  const unsigned char* bytes = stream.bytes.data();
  const unsigned char* end = bytes + stream.used;
  while (bytes != end) {
    std::uint32_t part_line = 0;
    std::memcpy(&part_line, bytes + 3, sizeof part_line);
    std::int64_t line = line_base + part_line;
    std::int64_t count_before = table.symbol_count;
    std::int64_t space_before = table.symbol_space;
    const char* name = reinterpret_cast<const char*>(bytes + kHeaderBytes);
    record_in_table(table, name, static_cast<SymbolKind>(bytes[0]), line,
                    counters.*kRecordingCounters[bytes[1]]);
    GroupGrowth& group = growth.groups[static_cast<std::size_t>(line / 32 - growth.first_group)];
    group.symbol_count += table.symbol_count - count_before;
    group.symbol_space += table.symbol_space - space_before;
    bytes += kHeaderBytes + bytes[2] + 1;
  }
}
