// Text search over the normalised line: plain byte-by-byte searches, since a line holds at most
// 254 bytes and a search costs at most the product of the two lengths.
#include "analysis/text_search.h"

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

}  // namespace

bool is_white_space(unsigned char byte) { return kWhiteSpaceTable[byte]; }

int find_text(const char* needle, const char* text) {
  if (needle[0] == '\0') return kNotFound;
  for (int start = 0; text[start] != '\0'; ++start) {
    for (int i = 0;; ++i) {
      if (needle[i] == '\0') return start;
      // Every later start would run past the end too.
      if (text[start + i] == '\0') return kNotFound;
      if (text[start + i] != needle[i]) break;
    }
  }
  return kNotFound;
}

int find_char(char byte, const char* text) {
  for (int i = 0;; ++i) {
    if (text[i] == byte) return i;
    if (text[i] == '\0') return kNotFound;
  }
}

int is_guarded(const char* text, int limit) {
  for (const char* keyword : kGuardKeywords) {
    int at = find_text(keyword, text);
    if (at != kNotFound && at < limit) return kGuarded;
  }
  return 0;
}

bool read_word(const char* text, char* buffer) {
  const unsigned char* byte = reinterpret_cast<const unsigned char*>(text);
  while (is_white_space(*byte)) ++byte;
  if (*byte == '\0') return false;
  char* out = buffer;
  while (*byte != '\0' && !is_white_space(*byte)) *out++ = static_cast<char>(*byte++);
  *out = '\0';
  return true;
}
