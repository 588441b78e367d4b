// Text search over the normalised line: the guard test for a text whose marks are not at hand
// (a check run's keyword at the end of a line, the server's completion), and the word reader.
#include "analysis/text_search.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// One entry per byte value, so the test is a single lookup for bytes above 127 as well.
constexpr std::array<bool, 256> make_white_space_table() {
  std::array<bool, 256> table{};
  for (unsigned char byte : {9, 10, 11, 12, 13, 32}) {
    table[byte] = true;
    table[byte + 128] = true;  // 137 to 141 and 160
  }
  return table;
}

constexpr std::array<bool, 256> kWhiteSpaceTable = make_white_space_table();

// For each byte, the guard keywords that begin with it, one bit each, so that the guard test
// looks closer only there, and only at those: a line of words that begin as one keyword does
// (WORD, WAIT) is then compared with that keyword alone.
constexpr std::array<std::uint8_t, 256> make_guard_start_table() {
  static_assert(kGuardKeywords.size() <= 8);
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < kGuardKeywords.size(); ++i) {
    table[static_cast<unsigned char>(kGuardKeywords[i][0])] |= static_cast<std::uint8_t>(1u << i);
  }
  return table;
}

constexpr std::array<std::uint8_t, 256> kGuardStartTable = make_guard_start_table();

}  // namespace

bool starts_with(const char* text, const char* keyword) {
  // A keyword running past the text's end differs from its terminator there, so it never
  // matches. Byte by byte: keywords are a few bytes long, and most differ at the first or second,
  // where measuring the keyword's length first took as long as the comparison.
  for (; *keyword != '\0'; ++text, ++keyword) {
    if (*text != *keyword) return false;
  }
  return true;
}

bool is_white_space(unsigned char byte) { return kWhiteSpaceTable[byte]; }

// A keyword whose first occurrence lies below the limit is exactly a keyword with some occurrence
// below it, so one pass over the bytes before the limit answers for all seven.
int is_guarded(const char* text, int limit) {
  for (int at = 0; at < limit && text[at] != '\0'; ++at) {
    for (unsigned keywords = kGuardStartTable[static_cast<unsigned char>(text[at])]; keywords != 0;
         keywords &= keywords - 1) {
      if (starts_with(text + at, kGuardKeywords[std::countr_zero(keywords)])) return kGuarded;
    }
  }
  return 0;
}

int read_word(const char* text, char* buffer) {
  const unsigned char* byte = reinterpret_cast<const unsigned char*>(text);
  while (is_white_space(*byte)) ++byte;
  if (*byte == '\0') return 0;
  char* out = buffer;
  while (*byte != '\0' && !is_white_space(*byte)) *out++ = static_cast<char>(*byte++);
  *out = '\0';
  return static_cast<int>(out - buffer);
}
