// Micro-benchmark of the line reader: read_line over a project file held in memory, served
// through the reader's read seam in blocks as a file would be.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "reading/line_reader.h"

namespace {

std::string served;
std::size_t served_at = 0;

ssize_t read_served(int, void* data, std::size_t size) {
  std::size_t n = std::min(size, served.size() - served_at);
  std::memcpy(data, served.data() + served_at, n);
  served_at += n;
  return static_cast<ssize_t>(n);
}

// range(0) lines like a script's, with LF line ends (0) or CR LF ones (1).
void BM_ReadLines(benchmark::State& state) {
  const char* end = state.range(1) == 0 ? "\n" : "\r\n";
  served.clear();
  for (int i = 0; i < state.range(0); ++i) {
    served += (i % 3 == 0 ? "   $V0042 = $V0294 + %2 + $TOTAL" : "   CALL P0042 $ARG12");
    served += end;
  }
  char line[255];
  for (auto _ : state) {
    served_at = 0;
    LineReader reader = line_reader_for_fd(-1);
    reader.read_bytes = read_served;
    std::int64_t lines = 0;
    while (read_line(reader, line) == ReadStatus::line) ++lines;
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * served.size()));
}
BENCHMARK(BM_ReadLines)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond);

}  // namespace
