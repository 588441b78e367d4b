// Micro-benchmarks of the statement analysis: classify_line with its parameter and variable
// scan, on lines shaped like real scripts and on dense generated ones.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"
#include "analysis/text_search.h"

namespace {

// One of each statement kind, as script writers type them.
const std::vector<std::string> kTypicalLines = {
    "LABEL L0042\n",
    "   JUMP L0042\n",
    "PROCEDURE P0042\n",
    "   CALL P0042 $ARG12\n",
    "   EXECUTE F0042.PRJ %1 %2\n",
    "   TRANSFER F0042.PRJ\n",
    "   COMMAND COPY D12.DAT A:\\ /V\n",
    "   MESSAGE Now working on $V0042\n",
    "   ask Which file? $V0042\n",
    "' a comment that mentions CALL X and $Y\n",
    "   IF $V0042 = %3 JUMP L0042\n",
    "   MENU 1 Start 2 Stop 3 Quit\n",
    "   $V0042 = $V0294 + %2 + $TOTAL\n",
};

// Lines of 200 bytes and more, full of calls, variables and parameters.
const std::vector<std::string> kDenseLines = {
    "CALL C1 CALL C22 CALL C333 CALL C4 CALL C55 CALL C66 CALL C7 CALL C88 CALL C9 CALL C10 "
    "CALL C11 CALL C12 CALL C13 CALL C14 CALL C15 CALL C16 CALL C17 CALL C18 CALL C19 $R1 %1\n",
    "$W1 %1 $W22 %2 $W333 %3 $W4 %4 $W55 %5 $W66 %6 $W7 %7 $W88 %8 $W9 %9 $W10 %0 $W11 %1 "
    "$W12 %2 $W13 %3 $W14 %4 $W15 %5 $W16 %6 $W17 %7 $W18 %8 $W19 %9 $W20 %0 $W21 %1 $W22\n",
    "SET $A$B$C = $D%E + $F_G + %%1 + $H.I + $J-K + $L/M + $N:O + $P;Q + $R,S + $T(U) "
    "+ $V[W] + $X{Y} + $Z|A + $B\\C + $D'E + $F\"G + $H<I + $J>K + $L=M + $N&O + $P^Q\n",
};

// Each iteration classifies every line of `lines` once, on a fresh copy of each, into one table
// that keeps growing as a run's does.
void classify_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  SymbolTable symbols;
  RunCounters counters;
  Analysis analysis{&symbols, counters};
  char line[kLineBufferSize];
  std::int64_t line_number = 0;
  std::int64_t bytes = 0;
  for (auto _ : state) {
    for (const std::string& text : lines) {
      std::memcpy(line, text.c_str(), text.size() + 1);
      classify_line(analysis, line, ++line_number);
      bytes += static_cast<std::int64_t>(text.size());
    }
  }
  state.SetBytesProcessed(bytes);
  state.SetItemsProcessed(line_number);
}

void BM_ClassifyTypicalLines(benchmark::State& state) { classify_lines(state, kTypicalLines); }
BENCHMARK(BM_ClassifyTypicalLines);

void BM_ClassifyDenseLines(benchmark::State& state) { classify_lines(state, kDenseLines); }
BENCHMARK(BM_ClassifyDenseLines);

// The guard test of a keyword far into a long line, where no guard keyword stands.
void BM_IsGuardedLongLine(benchmark::State& state) {
  std::string line(240, 'X');
  for (std::size_t i = 7; i < line.size(); i += 8) line[i] = ' ';
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_guarded(line.c_str(), 230));
  }
}
BENCHMARK(BM_IsGuardedLongLine);

// The same over words that each begin as a guard keyword does (W, as WAIT), as long messages do.
void BM_IsGuardedLineOfWords(benchmark::State& state) {
  std::string line;
  while (line.size() < 240) line += "WORD84487 ";
  for (auto _ : state) {
    benchmark::DoNotOptimize(is_guarded(line.c_str(), 230));
  }
}
BENCHMARK(BM_IsGuardedLineOfWords);

}  // namespace
