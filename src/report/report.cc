// Report header, summary and section order: the header with its time stamp, the totals, the
// legend and mode line, the listing of all elements, the category sections and the end line.
#include "report/report.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "report/banner.h"
#include "report/report_texts.h"
#include "report/section_listing.h"

namespace {

// A clock always gives indexes in range; the check only keeps a broken one inside the table.
template <std::size_t size>
const char* name_at(const char* const (&names)[size], int index) {
  return index >= 0 && static_cast<std::size_t>(index) < size ? names[index] : "???";
}

void write_title(TextWriter& out) {
  put_text(out, kTitleLine);
  put_text(out, kNoticeLine);
  put_text(out, kContactLine);
  put_text(out, kVersionLine);
}

void write_header_line(TextWriter& out, const char* project_name, LocalClock clock) {
  std::string stamp = format_time_stamp(clock());
  put_format(out, kHeaderLine, project_name, stamp.c_str());
}

void write_totals(TextWriter& out, const RunCounters& counters, std::int64_t symbol_count) {
  put_format(out, kLinesReadLine, counters.lines_read);
  put_format(out, kVariablesLine, counters.variables_used, counters.variable_refs);
  put_format(out, kParametersLine, counters.parameters_used, counters.parameter_refs);
  put_format(out, kProceduresLine, counters.procedures_named, counters.procedure_calls);
  put_format(out, kExecTransfersLine, counters.exec_transfers);
  put_format(out, kLabelsLine, counters.labels_named, counters.label_jumps);
  put_format(out, kDosCommandsLine, counters.dos_commands);
  put_format(out, kSymbolCountLine, symbol_count);
}

// The legend is written in both modes, even though it explains only the line-number rows.
void write_legend(TextWriter& out, bool no_line_numbers) {
  put_text(out, kLegend);
  put_text(out, no_line_numbers ? kWithoutLineNumbers : kWithLineNumbers);
}

// A section goes by its counter alone: a section whose names all took another kind later
// keeps its opening, title and column header over an empty listing.
std::vector<const CategorySection*> written_sections(const RunCounters& counters) {
  std::vector<const CategorySection*> sections;
  for (const CategorySection& section : kCategorySections) {
    if (counters.*section.counter != 0) sections.push_back(&section);
  }
  return sections;
}

}  // namespace

std::tm read_local_clock() {
  std::time_t now = std::time(nullptr);
  // Only the calling thread reads the clock, and nothing else calls localtime, so the standard
  // library's shared result is safe to copy out.
  const std::tm* local = std::localtime(&now);
  return local != nullptr ? *local : std::tm{};
}

std::string format_time_stamp(const std::tm& time) {
  char stamp[96];  // room for any int in every field
  int length =
      std::snprintf(stamp, sizeof stamp, kTimeStampFormat, name_at(kWeekdayNames, time.tm_wday),
                    name_at(kMonthNames, time.tm_mon), time.tm_mday, time.tm_hour, time.tm_min,
                    time.tm_sec, time.tm_year + 1900);
  if (length < 0) return std::string();
  return std::string(stamp, std::min(static_cast<std::size_t>(length), sizeof stamp - 1));
}

void write_report(TextWriter& out, const char* project_name, const RunCounters& counters,
                  const SymbolTable& symbols, LocalClock clock, const ListingThreads& threads) {
  write_title(out);
  write_header_line(out, project_name, clock);
  write_totals(out, counters, symbols.symbol_count);
  write_legend(out, symbols.no_line_numbers);
  std::vector<const CategorySection*> sections = written_sections(counters);
  std::vector<char> selectors = {kAllElements};
  for (const CategorySection* section : sections) selectors.push_back(section->selector);
  ReportListings listings =
      prepare_listings(symbols.ordered, symbols.no_line_numbers, selectors, threads);
  write_listings(out, listings, [&](std::size_t listing) {
    if (listing == 0) {
      put_text(out, kAllElementsTitle);
      put_text(out, kAllElementsHeader);
      return;
    }
    const CategorySection& section = *sections[listing - 1];
    put_format(out, kSectionOpening, project_name);
    put_text(out, section.title);
    put_text(out, section.column_header);
  });
  put_text(out, kEndOfReport);
}
