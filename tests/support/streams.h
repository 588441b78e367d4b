// Helpers the tests share for text and for temporary streams.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

inline bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
// A stream closed when it goes, such as a scratch_stream() standing in for the console.
using File = std::unique_ptr<std::FILE, FileCloser>;

// Everything written to `file` so far.
inline std::string stream_contents(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    text.append(buffer, got);
  }
  return text;
}
