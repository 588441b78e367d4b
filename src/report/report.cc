// Report header, summary and section order.
#include "report/report.h"

std::tm read_local_clock() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

void write_report(TextWriter& /*out*/, const char* /*project_name*/,
                  const RunCounters& /*counters*/, SymbolTable& /*symbols*/, LocalClock /*clock*/) {
}
