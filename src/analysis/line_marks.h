// The marks of a normalised line: where each statement keyword and guard keyword begins, all
// found in the one pass that normalises the line, so that the statement branches and the guard
// tests only look them up.
#pragma once

#include <bit>
#include <cstdint>

// What a mark stands for. A guard is any of the host statements of kGuardKeywords.
enum class Mark : std::uint8_t { jump, call, execute, transfer, command, guard };

constexpr int kMarkKinds = 6;

// next_mark's answer when no mark is left.
constexpr int kNoMark = -1;

// A line holds at most 254 bytes, one bit each.
constexpr int kMarkWords = 4;

// One bit per byte of the line for each kind of mark: bit p % 64 of starts[p / 64][kind] is set
// when a whole mark of that kind begins at byte p. Only the words that cover the line's bytes
// are written, and only those are read: a line of up to 64 bytes clears one cache line.
struct LineMarks {
  int length = 0;            // bytes of the normalised text, its terminator not counted
  std::uint8_t present = 0;  // a bit per kind of mark that the line holds at all
  alignas(64) std::uint64_t starts[kMarkWords][kMarkKinds];
};

// Rewrites `line`, a buffer of kLineBufferSize bytes, in place without its leading white space and
// with a to z in capitals, every other byte as it was, and fills in `marks` for the text it leaves.
// A text longer than 254 bytes is cut there. A line normalised already stays as it is.
void normalise_and_mark(char* line, LineMarks& marks);

// The first byte at or after `from` where a mark of `kind` begins, or kNoMark. Inline: a line is
// asked for each kind, mostly of kinds it does not hold.
inline int next_mark(const LineMarks& marks, Mark kind, int from) {
  const auto column = static_cast<int>(kind);
  if ((marks.present >> column & 1) == 0 || from >= marks.length) return kNoMark;
  int word = from >> 6;
  std::uint64_t bits = marks.starts[word][column] & (~std::uint64_t{0} << (from & 63));
  const int last_word = (marks.length - 1) >> 6;
  while (bits == 0) {
    if (++word > last_word) return kNoMark;
    bits = marks.starts[word][column];
  }
  return word * 64 + std::countr_zero(bits);
}

// True when a mark of `kind` begins at a byte from `from` up to, not including, `limit`.
inline bool marked_between(const LineMarks& marks, Mark kind, int from, int limit) {
  if (from >= limit) return false;
  const int at = next_mark(marks, kind, from);
  return at != kNoMark && at < limit;
}
