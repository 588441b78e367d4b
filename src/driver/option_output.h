// What the runs print: text on a stream, and a complaint on standard error; the one way the
// driver writes to the console but for the progress line.
#pragma once

#include <cstdio>
#include <string_view>

#include "driver/option_texts.h"
#include "driver/run.h"

inline void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

// One line on standard error: the program's name, what went wrong and why.
inline void complain(const RunEnvironment& environment, std::string_view what,
                     std::string_view problem, std::string_view reason) {
  print(environment.err, kProgramPrefix);
  print(environment.err, what);
  print(environment.err, problem);
  print(environment.err, reason);
  print(environment.err, "\n");
}

// Writes `text` to standard output once it holds a block's worth, so that a long list goes out
// in blocks of about 64 KiB.
inline void flush_block(std::string& text, const RunEnvironment& environment) {
  constexpr std::size_t kOutputBlock = 64 * 1024;
  if (text.size() < kOutputBlock) return;
  print(environment.out, text);
  text.clear();
}
