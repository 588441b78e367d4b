// Tests of the name index's hash: the seed decides where names land, and no names hash alike
// whatever the seed.
#include "symbols/name_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "symbols/symbol_table.h"

namespace {

std::uint64_t hash_under(const std::string& name, std::uint64_t seed) {
  return seeded_name_hash(name, seed);
}

// Names that the index's hash once gave one value under every seed: the ninth byte was xored into
// the key's last byte before anything moved it, so only the two bytes' xor counted.
TEST(NameHash, BytesPastTheKeyDoNotCancelItsLastByte) {
  struct Family {
    const char* first_seven;
    const char* tail;  // after the eighth and ninth bytes
    unsigned char eighth_xor_ninth;
  };
  const Family families[] = {
      {"PROCEDU", "", 'H' ^ 'X'},
      {"PROCEDU", "", 0x01},
      {"$VARIAB", "LE", '1' ^ '2'},
      {"F0042.P", "J", 'R' ^ 'J'},
  };
  const std::uint64_t seeds[] = {0, 1, 0x9E3779B97F4A7C15ULL, run_name_seed()};
  for (const Family& family : families) {
    SCOPED_TRACE(family.first_seven);
    std::vector<std::string> names;
    for (int eighth = 0x21; eighth < 0x7F; ++eighth) {
      int ninth = eighth ^ family.eighth_xor_ninth;
      if (ninth <= 0x20 || ninth >= 0x7F) continue;
      names.push_back(std::string(family.first_seven) + static_cast<char>(eighth) +
                      static_cast<char>(ninth) + family.tail);
    }
    ASSERT_GE(names.size(), 30u);
    for (std::uint64_t seed : seeds) {
      std::set<std::uint64_t> hashes;
      for (const std::string& name : names) hashes.insert(hash_under(name, seed));
      EXPECT_EQ(hashes.size(), names.size()) << "seed " << seed;
    }
  }
}

// Names that the index's hash once gave one value under every seed: it took the name eight bytes
// at a time, multiplying and xoring, and a multiplication carries a change of a word's top bit
// into that bit alone, so two such changes cancelled. The last word of a name whose length is
// not a multiple of eight ends at its last byte.
TEST(NameHash, TopBitsOfWordsDoNotCancel) {
  struct Family {
    std::size_t length;
    std::vector<std::size_t> top_bytes;  // bytes whose top bits are set in pairs
  };
  const Family families[] = {
      {24, {15, 23}},
      {20, {15, 19}},
      {136, {15, 23, 31, 39, 47, 55, 63, 71, 79, 87, 95, 103, 111, 119, 127, 135}},
  };
  const std::uint64_t seeds[] = {0, 1, 0x9E3779B97F4A7C15ULL, run_name_seed()};
  for (const Family& family : families) {
    SCOPED_TRACE(family.length);
    std::string base;
    for (std::size_t at = 0; at < family.length; ++at) base += static_cast<char>('A' + at % 26);
    std::vector<std::string> names;
    for (std::uint32_t mask = 0; mask < (1u << family.top_bytes.size()) && names.size() < 4096;
         ++mask) {
      if (__builtin_popcount(mask) % 2 != 0) continue;
      std::string name = base;
      for (std::size_t bit = 0; bit < family.top_bytes.size(); ++bit) {
        if ((mask >> bit & 1) != 0) name[family.top_bytes[bit]] |= '\x80';
      }
      names.push_back(name);
    }
    for (std::uint64_t seed : seeds) {
      std::set<std::uint64_t> hashes;
      for (const std::string& name : names) hashes.insert(hash_under(name, seed));
      EXPECT_EQ(hashes.size(), names.size()) << "seed " << seed;
    }
  }
}

// Names chosen, as a file could choose them, to land in one place of an index of 1024 places
// under the seed zero: under another seed, and under this run's, they spread as any names do
// (about 1024 x (1 - 1/e) = 647 places of 1024 for 1024 names).
TEST(NameHash, NamesCrowdedUnderOneSeedSpreadUnderAnother) {
  constexpr std::uint64_t kPlaces = 1024;
  struct Shape {
    const char* prefix;  // followed by a number
    std::size_t shortest;
  };
  const Shape shapes[] = {
      {"P", 2},           // names within the key
      {"$COUNTER_", 12},  // names read past the key
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.prefix);
    std::vector<std::string> crowded;
    for (std::uint64_t n = 0; crowded.size() < kPlaces; ++n) {
      std::string name = shape.prefix + std::to_string(n);
      if (name.size() >= shape.shortest && hash_under(name, 0) % kPlaces == 0) {
        crowded.push_back(name);
      }
    }
    const std::uint64_t seeds[] = {1, 0x9E3779B97F4A7C15ULL, run_name_seed()};
    for (std::uint64_t seed : seeds) {
      std::set<std::uint64_t> places;
      for (const std::string& name : crowded) places.insert(hash_under(name, seed) % kPlaces);
      EXPECT_GE(places.size(), 550u) << "seed " << seed;
    }
    std::set<std::uint64_t> places;
    for (const std::string& name : crowded) {
      places.insert(name_hash(name) % kPlaces);
    }
    EXPECT_GE(places.size(), 550u) << "name_hash";
  }
}

// The threads of a run spread names over their tables by the same hash, so every thread must
// see the one seed.
TEST(NameHash, EveryThreadOfARunHasTheSameSeed) {
  std::vector<std::uint64_t> seen(4);
  std::vector<std::thread> threads;
  for (std::uint64_t& seed : seen) threads.emplace_back([&seed] { seed = run_name_seed(); });
  for (std::thread& thread : threads) thread.join();
  for (std::uint64_t seed : seen) EXPECT_EQ(seed, run_name_seed());
}

}  // namespace
