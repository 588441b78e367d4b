// Line marks. Every marked text but one ends in a blank, so a text is looked for only where a
// blank follows a letter that one ends in, by comparing the eight bytes that end there as one
// word; COMMAND, which needs no blank, is looked for at each D behind an N. The pass takes sixteen
// bytes at a time as one vector (the compiler's vector types, which every target has): it
// upper-cases and moves them, and tells whether any of them is such a place, which most blocks hold
// none of.
#include "analysis/line_marks.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/statement_classifier.h"
#include "analysis/text_search.h"

namespace {

constexpr int kLongestLine = static_cast<int>(kLineBufferSize) - 1;

// A text marked where it begins, with its last eight bytes (or all, when shorter) packed as
// bytes_ending_at gives them, the latest byte lowest.
struct MarkedText {
  const char* text;
  int length;
  Mark kind;
  std::uint64_t tail;
  std::uint64_t tail_mask;
};

constexpr MarkedText marked(const char* text, Mark kind) {
  int length = 0;
  while (text[length] != '\0') ++length;
  const int tail_length = length < 8 ? length : 8;
  std::uint64_t tail = 0;
  for (int i = length - tail_length; i < length; ++i) {
    tail = tail << 8 | static_cast<unsigned char>(text[i]);
  }
  std::uint64_t mask =
      tail_length == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * tail_length)) - 1;
  return {text, length, kind, tail, mask};
}

constexpr std::array<MarkedText, 5 + kGuardKeywords.size()> make_marked_texts() {
  std::array<MarkedText, 5 + kGuardKeywords.size()> texts = {
      marked("JUMP ", Mark::jump),       marked("CALL ", Mark::call),
      marked("EXECUTE ", Mark::execute), marked("TRANSFER ", Mark::transfer),
      marked("COMMAND", Mark::command),  // no blank: RUNCOMMANDX still takes the branch
  };
  for (std::size_t i = 0; i < kGuardKeywords.size(); ++i) {
    texts[5 + i] = marked(kGuardKeywords[i], Mark::guard);
  }
  return texts;
}

constexpr auto kMarkedTexts = make_marked_texts();

// The texts that end in a blank behind byte c, one bit each, at [c]; and at [256 + c] those
// that end in c itself.
constexpr std::array<std::uint16_t, 512> make_text_ends() {
  static_assert(kMarkedTexts.size() <= 16);
  std::array<std::uint16_t, 512> ends{};
  for (std::size_t i = 0; i < kMarkedTexts.size(); ++i) {
    const MarkedText& text = kMarkedTexts[i];
    auto last = static_cast<unsigned char>(text.text[text.length - 1]);
    auto before = static_cast<unsigned char>(text.text[text.length - 2]);
    ends[last == ' ' ? before : 256 + last] |= static_cast<std::uint16_t>(1u << i);
  }
  return ends;
}

constexpr auto kTextEnds = make_text_ends();

// COMMAND is the only text that ends in no blank: the pass looks for its ND by name.
constexpr bool only_nd_ends_a_text_without_blank() {
  for (const MarkedText& text : kMarkedTexts) {
    const char* end = text.text + text.length - 2;
    if (end[1] != ' ' && (end[0] != 'N' || end[1] != 'D')) return false;
  }
  for (int byte = 0; byte < 256; ++byte) {
    if ((kTextEnds[256 + byte] != 0) != (byte == 'D')) return false;
  }
  return true;
}
static_assert(only_nd_ends_a_text_without_blank());

// The letters that texts end in before their blank (JUMP, CALL, MENU, ASK, ...) all lie from D
// to U, so a blank behind any other byte (a digit, mostly) is passed over with the rest.
constexpr bool texts_end_from_d_to_u() {
  for (int byte = 0; byte < 256; ++byte) {
    if (kTextEnds[byte] != 0 && (byte < 'D' || byte > 'U')) return false;
  }
  return true;
}
static_assert(texts_end_from_d_to_u());

// Sixteen bytes as one vector; a comparison gives 0xFF in each byte where it holds.
using ByteBlock = unsigned char __attribute__((vector_size(16)));
constexpr int kBlockBytes = 16;

ByteBlock load_block(const char* bytes) {
  ByteBlock block;
  std::memcpy(&block, bytes, sizeof block);
  return block;
}

ByteBlock upper_case(ByteBlock block) {
  const ByteBlock lower =
      reinterpret_cast<ByteBlock>(block >= 'a') & reinterpret_cast<ByteBlock>(block <= 'z');
  return block ^ (lower & 0x20);
}

// 0xFF at each byte of `block` where a text may end: a blank behind a letter from D to U, or
// the D of ND (COMMAND), the byte before each being at the same place of `before`.
ByteBlock text_ends(ByteBlock block, ByteBlock before) {
  const ByteBlock after_letter =
      reinterpret_cast<ByteBlock>(before >= 'D') & reinterpret_cast<ByteBlock>(before <= 'U');
  return (reinterpret_cast<ByteBlock>(block == ' ') & after_letter) |
         (reinterpret_cast<ByteBlock>(block == 'D') & reinterpret_cast<ByteBlock>(before == 'N'));
}

// The eight bytes at `bytes` with the first of them lowest, whatever the processor's order.
std::uint64_t load_first_lowest(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The eight bytes of the normalised `line` that end at `at`, the latest lowest; those before
// the line's start are zero. Reads the first eight bytes of the buffer for a place below 7.
std::uint64_t bytes_ending_at(const char* line, int at) {
  if (at >= 7) return __builtin_bswap64(load_first_lowest(line + at - 7));
  return __builtin_bswap64(load_first_lowest(line)) >> (8 * (7 - at));
}

void set_mark(LineMarks& marks, Mark kind, int at) {
  marks.starts[at >> 6][static_cast<int>(kind)] |= std::uint64_t{1} << (at & 63);
  marks.present |= static_cast<std::uint8_t>(1u << static_cast<int>(kind));
}

// Clears the words that cover `length` bytes, all that the pass writes and the look-ups read.
void clear_marks(LineMarks& marks, int length) {
  marks.present = 0;
  const int words = length == 0 ? 1 : (length + 63) >> 6;
  for (int word = 0; word < words; ++word) {
    for (std::uint64_t& kind : marks.starts[word]) kind = 0;
  }
}

// Marks the texts that end at byte `at` of the normalised `line`, whose bytes up to `at` are
// final.
void mark_texts_ending_at(LineMarks& marks, const char* line, int at) {
  unsigned texts =
      line[at] == 'D' ? kTextEnds[256 + 'D'] : kTextEnds[static_cast<unsigned char>(line[at - 1])];
  if (texts == 0) return;
  const std::uint64_t recent = bytes_ending_at(line, at);
  for (; texts != 0; texts &= texts - 1) {
    const MarkedText& text = kMarkedTexts[std::countr_zero(texts)];
    if ((recent & text.tail_mask) != text.tail) continue;
    // The bytes before the line are zero in `recent`, which no text holds, so a text of eight
    // bytes or fewer that matched lies within the line; a longer one is checked against it.
    const int begin = at - text.length + 1;
    if (text.length > 8 &&
        (begin < 0 || std::memcmp(line + begin, text.text, text.length - 8) != 0)) {
      continue;
    }
    set_mark(marks, text.kind, begin);
  }
}

// Marks the texts that end in the block of the normalised `line` stored from `place` on, at the
// bytes where `ends` is 0xFF.
void mark_block(LineMarks& marks, const char* line, int place, ByteBlock ends) {
  std::uint64_t halves[2];
  std::memcpy(halves, &ends, sizeof halves);
  for (int half = 0; half < 2; ++half) {
    std::uint64_t bits = halves[half] & 0x8080808080808080;
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
    for (; bits != 0; bits &= bits - 1) {
      mark_texts_ending_at(marks, line, place + 8 * half + std::countr_zero(bits) / 8);
    }
  }
}

// 0xFF at the first `count` bytes of a block.
ByteBlock first_bytes(int count) {
  constexpr ByteBlock kPlaces = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  return reinterpret_cast<ByteBlock>(kPlaces < static_cast<unsigned char>(count));
}

// Each byte's byte before, from the block and the one before it: a load from the line one byte
// earlier would wait for the store of the block before. Shifted as two words, since a shuffle of
// the vector's bytes is taken apart byte by byte where the processor has no such instruction.
ByteBlock bytes_before(ByteBlock block, ByteBlock previous) {
  std::uint64_t words[2];
  std::uint64_t previous_words[2];
  std::memcpy(words, &block, sizeof words);
  std::memcpy(previous_words, &previous, sizeof previous_words);
  std::uint64_t shifted[2];
  if constexpr (std::endian::native == std::endian::little) {
    shifted[0] = words[0] << 8 | previous_words[1] >> 56;
    shifted[1] = words[1] << 8 | words[0] >> 56;
  } else {
    shifted[0] = words[0] >> 8 | previous_words[1] << 56;
    shifted[1] = words[1] >> 8 | words[0] << 56;
  }
  ByteBlock before;
  std::memcpy(&before, shifted, sizeof before);
  return before;
}

// Stores the first `left` bytes of `block` (at most a block), the line's bytes from `place` on
// once normalised, there and marks the texts that end in them; `previous` is the block before
// it, or zero bytes.
inline void pass_block(LineMarks& marks, char* line, int place, ByteBlock block, ByteBlock previous,
                       int left) {
  const ByteBlock before = bytes_before(block, previous);
  ByteBlock ends = text_ends(block, before);
  if (left < kBlockBytes) {
    std::memcpy(line + place, &block, static_cast<std::size_t>(left));
    ends &= first_bytes(left);
  } else {
    std::memcpy(line + place, &block, sizeof block);
  }
  mark_block(marks, line, place, ends);
}

}  // namespace

void normalise_and_mark(char* line, LineMarks& marks) {
  // Cutting an over-long text keeps every word within the name buffer.
  const void* end = std::memchr(line, '\0', kLongestLine);
  const int length =
      end == nullptr ? kLongestLine : static_cast<int>(static_cast<const char*>(end) - line);
  line[length] = '\0';
  clear_marks(marks, length);
  int start = 0;
  while (is_white_space(static_cast<unsigned char>(line[start]))) ++start;
  marks.length = length - start;
  if (line[start] == '\'') {
    // A remark: nothing looks for its marks, so it is only moved and upper-cased.
    for (int at = start; at < length; ++at) {
      const char byte = line[at];
      line[at - start] = byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - ('a' - 'A')) : byte;
    }
    line[length - start] = '\0';
    return;
  }
  // One pass moves the text to the front, upper-cases it and marks it, a block at a time; the
  // terminator found above ends it, so a zero byte within the line ends the text as it always
  // has. Each block is read before any of it is overwritten, since the text only moves towards
  // the front. A block may run past the text, but not past the buffer: what it reads there is
  // not marked, and what it writes there is overwritten by the terminator or lies behind it.
  // Before the text stands white space, which ends no text, or nothing: zero bytes do as well.
  ByteBlock previous = {};
  int at = start;
  for (; at < length && at + kBlockBytes <= static_cast<int>(kLineBufferSize); at += kBlockBytes) {
    const ByteBlock block = upper_case(load_block(line + at));
    pass_block(marks, line, at - start, block, previous, length - at);
    previous = block;
  }
  if (at < length) {
    char copy[kBlockBytes] = {};
    std::memcpy(copy, line + at, static_cast<std::size_t>(length - at));
    pass_block(marks, line, at - start, upper_case(load_block(copy)), previous, length - at);
  }
  line[length - start] = '\0';
}
