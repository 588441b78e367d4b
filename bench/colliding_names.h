// Names for the name index's worst cases: procedure names of one shape whose hashes, as the index
// computed them before it drew a seed for each run, all fall into the first few places of an
// index of 65,536 places (the size it has for 25,000 names); names that earlier hashes of the
// index gave one value under every seed; and for each, names of the same shape drawn at random.
// Every list is the same on every machine and every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The next number of SplitMix64 from `state`, a sequence its definition fixes.
inline std::uint64_t next_split_mix(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t bits = state;
  bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ULL;
  bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBULL;
  return bits ^ (bits >> 31);
}

inline constexpr char kNameAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// A name of the one shape: "P" and nine letters or digits, drawn from `state`. Ten bytes, so the
// hash reads two bytes past the key.
inline std::string draw_procedure_name(std::uint64_t& state) {
  std::uint64_t bits = next_split_mix(state);
  std::string name = "P";
  for (int i = 0; i < 9; ++i, bits /= 36) name += kNameAlphabet[bits % 36];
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

// Long names for a blind spot of the index's hash before it was xxHash's XXH3: it mixed the name
// eight bytes at a time by a multiplication, which carries a change of a word's top bit into
// the top bit alone, and an xor, so names that differed in the top bits of an even number of
// those words (bytes 15, 23, ..., 135) hashed alike under every seed. 136 bytes: "P" and letters
// or digits, those sixteen bytes letters, some with their top bit set.
inline constexpr std::size_t kLongNameBytes = 136;
inline constexpr std::size_t kTopBytes = (kLongNameBytes - 8) / 8;  // 16: bytes 15, 23, ...

inline bool is_top_byte(std::size_t at) { return at >= 15 && at % 8 == 7; }

// A long name drawn from `state`, none of its top bytes' top bits set.
inline std::string draw_long_name(std::uint64_t& state) {
  std::string name = "P";
  std::uint64_t bits = 0;
  for (std::size_t at = 1; at < kLongNameBytes; ++at, bits /= 36) {
    if (at % 12 == 1) bits = next_split_mix(state);  // 36^12 is below 2^64
    name += kNameAlphabet[is_top_byte(at) ? bits % 26 : bits % 36];
  }
  return name;
}

// The name with the top bits of its top bytes set as the bits of `mask` say, the first for byte
// 15.
inline std::string with_top_bits(std::string name, std::uint32_t mask) {
  for (std::size_t bit = 0; bit < kTopBytes; ++bit) {
    if ((mask >> bit & 1) != 0) name[15 + 8 * bit] = static_cast<char>(name[15 + 8 * bit] | 0x80);
  }
  return name;
}

// `count` distinct long names: with `crafted`, one name with every even number of its top bytes'
// top bits set (at most 2^15 of them), else names drawn at random with each top bit set or not
// at random.
inline std::vector<std::string> long_names(std::size_t count, bool crafted) {
  std::vector<std::string> names;
  std::uint64_t state = crafted ? 3 : 4;
  if (crafted) {
    const std::string base = draw_long_name(state);
    for (std::uint32_t mask = 0; mask < (1u << kTopBytes) && names.size() < count; ++mask) {
      if (__builtin_popcount(mask) % 2 == 0) names.push_back(with_top_bits(base, mask));
    }
    return names;
  }
  std::unordered_set<std::string> seen;
  while (names.size() < count) {
    std::string name = draw_long_name(state);
    name = with_top_bits(std::move(name), static_cast<std::uint32_t>(next_split_mix(state)));
    if (seen.insert(name).second) names.push_back(std::move(name));
  }
  return names;
}

// Names for a blind spot of an earlier hash of the index, which xored a name's ninth byte into
// its eighth before anything moved it: names of nine bytes that share their first seven and
// whose eighth and ninth have one xor hashed alike under every seed. With `crafted`, groups of
// 34 such names ("P", six letters or digits, then two whose xor is 1); else names of nine
// letters or digits drawn at random.
inline std::vector<std::string> ninth_byte_names(std::size_t count, bool crafted) {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  std::uint64_t state = crafted ? 5 : 6;
  while (names.size() < count) {
    std::string name = draw_procedure_name(state).substr(0, crafted ? 7 : 9);
    std::vector<std::string> group;
    if (crafted) {
      for (const char* c = kNameAlphabet; *c != '\0'; ++c) {
        char partner = static_cast<char>(*c ^ 1);
        if (std::strchr(kNameAlphabet, partner) != nullptr) group.push_back(name + *c + partner);
      }
    } else {
      group.push_back(name);
    }
    for (std::string& member : group) {
      if (names.size() < count && seen.insert(member).second) names.push_back(std::move(member));
    }
  }
  return names;
}
