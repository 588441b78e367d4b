// The report file: header, totals, legend, the listing of all elements, the category sections
// and the end line.
#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "platform/file_space.h"
#include "report/parallel_listing.h"
#include "report/placed_listing.h"
#include "report/text_writer.h"
#include "symbols/run_counters.h"
#include "symbols/symbol_table.h"

// Where the time stamp comes from; the run passes read_local_clock or a time fixed by the
// user, tests a fixed time.
using LocalClock = std::function<std::tm()>;

// The local date and time now.
std::tm read_local_clock();

// The time stamp of the header line, "Tue Mar 05 14:07:09 1991" and a line feed: 25 bytes while
// the year has four digits.
std::string format_time_stamp(const std::tm& time);

// Writes the whole report for `project_name` (upper-cased, as opened) on the table `symbols`,
// through order_symbols, its listings spread over `threads`. Reads the clock once, when the
// header line is written; leaves the table as it was.
void write_report(TextWriter& out, const char* project_name, const RunCounters& counters,
                  const SymbolTable& symbols, LocalClock clock, const ListingThreads& threads = {});

// Where a report may be written in place: the empty report file, and the calls that size it and
// write at its offsets.
struct ReportPlacement {
  int fd = -1;
  DescriptorWriteAt write_at = nullptr;  // null: write_descriptor_at
  ReserveFileSpace reserve = nullptr;    // null: reserve_file_space
};

// Writes the same report as write_report. When its listings are large enough for threads, the
// file is first given its exact size and every part written at its place by the threads that
// format it, with `out` only as the calling thread's spare writer; otherwise, or when the file
// system cannot size the file, all of it goes through `out`, which still has to be flushed.
// False when the file could not be sized (a full disk) or a write at a place failed.
bool write_report_placed(TextWriter& out, const ReportPlacement& placement,
                         const char* project_name, const RunCounters& counters,
                         const SymbolTable& symbols, LocalClock clock,
                         const ListingThreads& threads = {});
