// Progress display.
#include "driver/progress.h"

#include <cinttypes>

namespace {
constexpr const char* kLabels =
    "\nWorking: Line #...        Symbols Found...         Symbol Space Used...";
}

void start_progress(ProgressDisplay& progress) { std::fputs(kLabels, progress.out); }

void refresh_progress(ProgressDisplay& progress, std::int64_t lines_read, std::int64_t symbol_count,
                      std::int64_t symbol_space) {
  std::fprintf(progress.out, "%" PRId64 "%" PRId64 "%" PRId64, lines_read, symbol_count,
               symbol_space);
}
