// Tests of the recordings held back for a shard: each replayed into its shard's table goes in
// under the hash it carries, the one the table itself gives the name.
#include "symbols/deferred_recording.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "symbols/name_index.h"

namespace {

// Names held back, then replayed shard by shard, are the names the tables find, each once: a
// carried hash that differed from the table's own would leave a name where its look-up, or a
// later recording, does not find it.
TEST(DeferredRecording, ReplayedNamesAreFoundUnderTheirOwnHash) {
  constexpr std::size_t kShards = 4;
  DeferredRecordings recordings;
  recordings.shards.resize(kShards);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back("NAME" + std::to_string(i * 7919));
  std::int64_t line = 0;
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) {
      defer_recording(recordings, name, SymbolKind::label, ++line, &RunCounters::labels_named);
    }
  }
  std::vector<SymbolTable> tables(kShards);
  RunCounters counters;
  for (std::size_t shard = 0; shard < kShards; ++shard) {
    StretchGrowth growth;
    replay_recordings(recordings.shards[shard], 100, tables[shard], counters, growth);
  }
  EXPECT_EQ(counters.labels_named, 6000);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    SymbolTable& table = tables[shard_of_hash(name_hash(name), kShards)];
    const std::size_t nodes = table.nodes.count;
    // Recorded again under its own hash, the name finds the node the replay made for it.
    std::uint32_t number =
        record_in_table(table, name, SymbolKind::label, 10000, counters.labels_named);
    EXPECT_EQ(table.nodes.count, nodes);  // a repeat, not a second node
    EXPECT_EQ(node_at(table.nodes, number).occurrences, 3);
  }
  std::size_t all = 0;
  for (const SymbolTable& table : tables) all += table.nodes.count;
  EXPECT_EQ(all, names.size());
}

}  // namespace
