// Report header, summary and section order: the header with its time stamp, the totals, the
// legend and mode line, the listing of all elements, the category sections and the end line.
#include "report/report.h"

#include <algorithm>
#include <cstdio>
#include <string>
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

std::vector<char> listing_selectors(const std::vector<const CategorySection*>& sections) {
  std::vector<char> selectors = {kAllElements};
  for (const CategorySection* section : sections) selectors.push_back(section->selector);
  return selectors;
}

// The title, header line, totals and legend: what comes before the listings.
void write_head(TextWriter& out, const char* project_name, const RunCounters& counters,
                const SymbolTable& symbols, LocalClock clock) {
  write_title(out);
  write_header_line(out, project_name, clock);
  write_totals(out, counters, symbols.symbol_count);
  write_legend(out, symbols.no_line_numbers);
}

// The headings written before listing `listing`.
void write_headings(TextWriter& out, const char* project_name,
                    const std::vector<const CategorySection*>& sections, std::size_t listing) {
  if (listing == 0) {
    put_text(out, kAllElementsTitle);
    put_text(out, kAllElementsHeader);
    return;
  }
  const CategorySection& section = *sections[listing - 1];
  put_format(out, kSectionOpening, project_name);
  put_text(out, section.title);
  put_text(out, section.column_header);
}

// The listings after their headings, and the end line.
void write_body(TextWriter& out, const char* project_name,
                const std::vector<const CategorySection*>& sections, const SymbolTable& symbols,
                const ListingThreads& threads) {
  ReportListings listings = prepare_listings(symbols.ordered, symbols.no_line_numbers,
                                             listing_selectors(sections), threads);
  write_listings(out, listings, [&](std::size_t listing) {
    write_headings(out, project_name, sections, listing);
  });
  put_text(out, kEndOfReport);
}

// What `write` writes, as the file would hold it.
template <typename Write>
std::string text_of(Write write) {
  std::string text;
  TextWriter out = text_writer_for_string(text, kLargestReservation);
  write(out);
  flush_text(out);
  return text;
}

// The parts of a placed report besides its listings' slices, and where each begins.
struct PlacedFrame {
  std::vector<std::string> parts;  // the head, each listing's headings, the end line
  std::vector<std::uint64_t> part_at;
  std::vector<std::uint64_t> listing_at;
  std::uint64_t size = 0;
};

PlacedFrame frame_of(std::string head, const std::vector<const CategorySection*>& sections,
                     const char* project_name, const PlacedListings& listings) {
  PlacedFrame frame;
  frame.parts.push_back(std::move(head));
  for (std::size_t listing = 0; listing < listings.selectors.size(); ++listing) {
    frame.parts.push_back(
        text_of([&](TextWriter& out) { write_headings(out, project_name, sections, listing); }));
  }
  frame.parts.push_back(text_of([](TextWriter& out) { put_text(out, kEndOfReport); }));
  for (std::size_t part = 0; part < frame.parts.size(); ++part) {
    frame.part_at.push_back(frame.size);
    frame.size += frame.parts[part].size();
    // Each listing follows its headings.
    if (part >= 1 && part <= listings.listing_bytes.size()) {
      frame.listing_at.push_back(frame.size);
      frame.size += listings.listing_bytes[part - 1];
    }
  }
  return frame;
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
  write_head(out, project_name, counters, symbols, clock);
  write_body(out, project_name, written_sections(counters), symbols, threads);
}

bool write_report_placed(TextWriter& out, const ReportPlacement& placement,
                         const char* project_name, const RunCounters& counters,
                         const SymbolTable& symbols, LocalClock clock,
                         const ListingThreads& threads) {
  std::vector<const CategorySection*> sections = written_sections(counters);
  PlacedListings listings = plan_placed_listings(symbols.ordered, symbols.no_line_numbers,
                                                 listing_selectors(sections), threads);
  if (listings.slices.empty() || placement.fd < 0) {
    write_report(out, project_name, counters, symbols, clock, threads);
    return true;
  }
  std::string head =
      text_of([&](TextWriter& text) { write_head(text, project_name, counters, symbols, clock); });
  PlacedFrame frame = frame_of(std::move(head), sections, project_name, listings);
  ReserveFileSpace reserve = placement.reserve != nullptr ? placement.reserve : reserve_file_space;
  FileSpace space = reserve(placement.fd, frame.size);
  if (space == FileSpace::failed) return false;
  if (space == FileSpace::unsupported) {
    // The clock has been read: the head goes as it stands, the rest as write_report goes on.
    put_finished_bytes(out, frame.parts[0].data(), frame.parts[0].size());
    write_body(out, project_name, sections, symbols, threads);
    return true;
  }
  place_slices(listings, frame.listing_at);
  for (std::size_t part = 0; part < frame.parts.size(); ++part) {
    if (!write_all_at(placement.fd, frame.parts[part].data(), frame.parts[part].size(),
                      frame.part_at[part], placement.write_at)) {
      return false;
    }
  }
  return write_placed_listings(listings, PlacedFile{placement.fd, placement.write_at}, out);
}
