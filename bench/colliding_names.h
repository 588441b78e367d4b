// Names for the name index's worst case: procedure names of one shape whose hashes, as the index
// computed them before it drew a seed for each run, all fall into the first few places of an
// index of 65,536 places (the size it has for 25,000 names), and names of the same shape drawn
// at random. Both lists are the same on every machine and every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// The index of 25,000 names has 65,536 places; names whose hashes all lie below this many
// places pile up there as one run of taken places, and so they do in every smaller index.
inline constexpr std::uint64_t kCollidingPlaces = 256;
inline constexpr std::uint64_t kCollidingIndexPlaces = 65536;

// The index's hash as it was, the same in every run: FNV-1a over the bytes past the eighth,
// starting from the name's first eight bytes as one big-endian number, then the finaliser of
// SplitMix64. The index now hashes under a seed of each run, which no list of names can know.
inline std::uint64_t fixed_name_hash(const std::string& name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8 && i < name.size(); ++i) {
    key |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * (7 - i));
  }
  std::uint64_t hash = key;
  if ((key & 0xFF) != 0) {
    for (std::size_t i = 8; i < name.size(); ++i) {
      hash = (hash ^ static_cast<unsigned char>(name[i])) * 0x100000001B3ULL;
    }
  }
  hash ^= hash >> 30;
  hash *= 0xBF58476D1CE4E5B9ULL;
  hash ^= hash >> 27;
  hash *= 0x94D049BB133111EBULL;
  return hash ^ (hash >> 31);
}

// A name of the one shape: "P" and nine letters or digits, drawn from `state` (SplitMix64, whose
// sequence its definition fixes). Ten bytes, so the hash reads two bytes past the key.
inline std::string draw_procedure_name(std::uint64_t& state) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t bits = state;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBULL;
  bits ^= bits >> 31;
  std::string name = "P";
  for (int i = 0; i < 9; ++i, bits /= 36) name += kAlphabet[bits % 36];
  return name;
}

// `count` distinct names of the one shape; with `colliding`, only those whose fixed hash puts
// them into the first kCollidingPlaces places (about one name in 256 drawn).
inline std::vector<std::string> procedure_names(std::size_t count, bool colliding) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::uint64_t state = colliding ? 1 : 2;
  while (names.size() < count) {
    std::string name = draw_procedure_name(state);
    if (colliding && fixed_name_hash(name) % kCollidingIndexPlaces >= kCollidingPlaces) continue;
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// A script of the names: every one declared, then every one called, in the same order; two
// lines per name, without their line feeds.
inline std::vector<std::string> procedure_lines(const std::vector<std::string>& names) {
  std::vector<std::string> lines;
  lines.reserve(2 * names.size());
  for (const std::string& name : names) lines.push_back("PROCEDURE " + name);
  for (const std::string& name : names) lines.push_back("   CALL " + name);
  return lines;
}
