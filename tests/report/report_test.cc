// Tests of the whole report: the worked example against its golden files, the time stamp, the
// totals and which category sections are written.
#include "report/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/golden.h"

namespace {

// Tuesday, 5 March 1991, 14:07:09: the time of the golden files.
std::tm demo_time() {
  // Zeroing the whole struct first leaves no field with a stray value; tm_yday and tm_isdst stay
  // 0, as nothing below sets them.
  std::tm time{};
  // tm_year counts from 1900, so 91 is 1991; tm_mon below counts from 0, so 2 is March, and
  // tm_wday counts from Sunday as 0, so 2 is Tuesday.
  time.tm_year = 91;
  time.tm_mon = 2;
  time.tm_mday = 5;
  time.tm_wday = 2;
  time.tm_hour = 14;
  time.tm_min = 7;
  time.tm_sec = 9;
  return time;
}

// Kept at namespace scope because counting_clock takes no arguments and can hand back only a time.
// A test that reads it must set it to 0 before its own run.
int clock_readings = 0;

std::tm counting_clock() {
  ++clock_readings;
  return demo_time();
}

// What a run of the three-line DEMO.PRJ leaves: TOP declared on line 1 and jumped to on
// line 3, $A twice and %1 once on line 2.
struct DemoRun {
  RunCounters counters;
  SymbolTable symbols;
};

// Recreates the run by hand: each recording passes the counter of its own category, and the
// remaining counters are assigned directly. The five recordings leave three symbols, since $A and
// TOP each come up twice. The final order_symbols lets a caller go straight to write_report, as
// the header test does.
void record_demo(DemoRun& run) {
  RunCounters& c = run.counters;
  c.lines_read = 3;
  record_in_table(run.symbols, "TOP", SymbolKind::label, 1, c.labels_named);
  record_in_table(run.symbols, "$A", SymbolKind::variable, 2, c.variables_used);
  record_in_table(run.symbols, "$A", SymbolKind::variable, 2, c.variables_used);
  record_in_table(run.symbols, "%1", SymbolKind::parameter, 2, c.parameters_used);
  record_in_table(run.symbols, "TOP", SymbolKind::jump, 3, c.label_jumps);
  c.variable_refs = 2;
  c.parameter_refs = 1;
  order_symbols(run.symbols);
}

// The report of the table once it is ordered, as a run orders it after the last line.
std::string report_of(const char* project_name, const RunCounters& counters, SymbolTable& symbols) {
  // For a table from record_demo this is a second ordering, which must give the same result as the
  // first.
  order_symbols(symbols);
  std::string written;
  TextWriter out = text_writer_for_string(written);
  // The clock is passed in as a function, so the fixed demo_time makes the stamp repeatable.
  write_report(out, project_name, counters, symbols, demo_time);
  // The writer has to be flushed before the string is read. This is EXPECT and not ASSERT because
  // a fatal assertion returns without a value, which a function returning a string cannot do.
  EXPECT_TRUE(flush_text(out));
  return written;
}

TEST(Report, WorkedExampleMatchesGolden) {
  DemoRun run;
  record_demo(run);
  ASSERT_EQ(run.symbols.symbol_count, 3);
  EXPECT_TRUE(
      same_report(report_of("DEMO.PRJ", run.counters, run.symbols), read_golden("DEMO.XRJ")));
}

TEST(Report, WorkedExampleWithoutLineNumbersMatchesGolden) {
  DemoRun run;
  // Set before the first recording, so the table is in this mode for its whole life, as it is in
  // the listing tests.
  run.symbols.no_line_numbers = true;
  record_demo(run);
  EXPECT_TRUE(
      same_report(report_of("DEMO.PRJ", run.counters, run.symbols), read_golden("DEMO_NL.XRJ")));
}

TEST(Report, TimeStamps) {
  struct Case {
    // These are raw std::tm values: year 126 is 2026 and month 11 is December. The weekday is
    // printed as given and not worked out from the date: 9 July 1987 fell on a Thursday, yet
    // weekday 0 must give "Sun".
    int year, month, day, weekday, hour, minute, second;
    const char* expected;
  } cases[] = {
      {91, 2, 5, 2, 14, 7, 9, "Tue Mar 05 14:07:09 1991\n"},
      {100, 0, 1, 6, 0, 0, 0, "Sat Jan 01 00:00:00 2000\n"},
      {126, 11, 31, 4, 23, 59, 59, "Thu Dec 31 23:59:59 2026\n"},
      {87, 6, 9, 0, 9, 5, 1, "Sun Jul 09 09:05:01 1987\n"},
      {124, 1, 29, 4, 12, 30, 60, "Thu Feb 29 12:30:60 2024\n"},  // a leap second
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    std::tm time{};
    time.tm_year = c.year;
    time.tm_mon = c.month;
    time.tm_mday = c.day;
    time.tm_wday = c.weekday;
    time.tm_hour = c.hour;
    time.tm_min = c.minute;
    time.tm_sec = c.second;
    std::string stamp = format_time_stamp(time);
    EXPECT_EQ(stamp, c.expected);
    // Three letters of weekday, three of month, two digits of day, eight characters of time, four
    // digits of year and four blanks make 24; the line feed makes 25.
    EXPECT_EQ(stamp.size(), 25u);
  }
}

TEST(Report, HeaderLineReadsTheClockOnce) {
  DemoRun run;
  record_demo(run);
  std::string written;
  TextWriter out = text_writer_for_string(written);
  clock_readings = 0;
  write_report(out, "MENU.PRJ", run.counters, run.symbols, counting_clock);
  ASSERT_TRUE(flush_text(out));
  EXPECT_EQ(clock_readings, 1);
  const std::string header = "PROJECT FILE:       MENU.PRJ --- AS OF ";
  std::size_t at = written.find(header);
  // Must stop the test here: adding the header's length to npos would wrap round to a small, wrong
  // position.
  ASSERT_NE(at, std::string::npos);
  // 24 bytes of stamp, its own line end, then the empty line of the format.
  EXPECT_EQ(written.substr(at + header.size(), 24 + 4), "Tue Mar 05 14:07:09 1991\r\n\r\n");
}

TEST(Report, EmptyProjectFile) {
  RunCounters counters;
  SymbolTable symbols;
  std::string text = report_of("EMPTY.PRJ", counters, symbols);
  // With no line read the summary is still written in full, with zeros, and so are the headings of
  // the listing of all elements. Only the tail is compared, so the time stamp plays no part.
  const std::string expected_end =
      "Total Lines Read  :    0\r\n\r\n"
      "                       0 Variables Used   --    0 Variable References\r\n"
      "                       0 Parameters Used  --    0 Parameter References\r\n"
      "                       0 Procedures Named --    0 Procedure Calls\r\n"
      "                       0 Execute or Transfer Commands\r\n"
      "                       0 Labels Named     --    0 Jumps to Labels\r\n"
      "                       0 DOS COMMAND Calls\r\n"
      "\r\nTotal # of Symbols:    0\r\n"
      "\r\n## = Number of Occurances for each item\r\n"
      ">    Indicates Line Number at which Procedure or Label is declared.\r\n"
      "     Subsequent line numbers are Calls or Jumps.\r\n\r\n"
      "CROSS REFERENCE PRINTED WITH LINE NUMBERS ONLY\r\n"
      "\r\nALPHA LISTING OF ALL ELEMENTS\r\n\r\n"
      "  ##  OBJECT NAME/LINE #              TYPE\r\n\r\n"
      "\r\n\r\n\r\n************ END OF REPORT ************\r\n";
  // Guards the unsigned subtraction below, which would wrap round if the report were shorter than
  // the expected tail.
  ASSERT_GE(text.size(), expected_end.size());
  EXPECT_TRUE(same_report(text.substr(text.size() - expected_end.size()), expected_end));
  // This is the line that opens a category section. The report's header has other spacing and goes
  // on with "--- AS OF", so it cannot match by accident.
  EXPECT_EQ(text.find("PROJECT FILE:   EMPTY.PRJ \r\n"), std::string::npos);
}

// Counts are set in fields four wide: 9999 still fits, while 10000 moves the rest of its line one
// column right. No digit may be cut off. The table stays empty, so the figures can come only from
// the counters.
TEST(Report, WideCountsPushTheirLinesRight) {
  RunCounters counters;
  counters.lines_read = 12345;
  counters.variables_used = 10000;
  counters.variable_refs = 2;
  counters.parameter_refs = 5000000000;  // beyond 32 bits
  counters.label_jumps = 9999;
  SymbolTable symbols;
  std::string text = report_of("BIG.PRJ", counters, symbols);
  for (const char* line : {
           "\r\nTotal Lines Read  : 12345\r\n\r\n",
           "\r\n                    10000 Variables Used   --    2 Variable References\r\n",
           "\r\n                       0 Parameters Used  -- 5000000000 Parameter References\r\n",
           "\r\n                       0 Labels Named     -- 9999 Jumps to Labels\r\n",
       }) {
    SCOPED_TRACE(line);
    EXPECT_NE(text.find(line), std::string::npos) << text;
  }
}

// Which sections a report writes: each goes by its own counter alone, in a fixed order.
TEST(Report, CategorySectionsFollowTheirCounters) {
  struct Recording {
    const char* name;
    SymbolKind kind;
    std::int64_t line;
    // Points to the field of RunCounters that the recording is to raise, so one table row can
    // drive any category.
    std::int64_t RunCounters::*counter;
  };
  struct Case {
    const char* what;
    std::vector<Recording> recordings;
    // The listing of all elements comes first in each row, as it does not depend on a counter. A
    // lone jump raises label_jumps and not labels_named, so no labels section is expected for it.
    std::vector<std::string> titles;
  } cases[] = {
      {"every category",
       {{"DEL *.TMP", SymbolKind::dos_command, 1, &RunCounters::dos_commands},
        {"TOP", SymbolKind::label, 2, &RunCounters::labels_named},
        {"NEXT.PRJ", SymbolKind::execute, 3, &RunCounters::exec_transfers},
        {"MAIN", SymbolKind::procedure, 4, &RunCounters::procedures_named},
        {"%1", SymbolKind::parameter, 5, &RunCounters::parameters_used},
        {"$A", SymbolKind::variable, 6, &RunCounters::variables_used}},
       {"ELEMENTS", "VARIABLES", "PARAMETERS", "PROCEDURES AND CALLS", "EXECUTES & TRANSFERS",
        "LABELS & JUMPS", "DOS COMMAND CALLS"}},
      {"jumps without a label",
       {{"FAR", SymbolKind::jump, 1, &RunCounters::label_jumps}},
       {"ELEMENTS"}},
      {"calls without a procedure",
       {{"SUB", SymbolKind::call, 1, &RunCounters::procedure_calls}},
       {"ELEMENTS"}},
      {"a label later declared as a procedure",
       {{"X", SymbolKind::label, 1, &RunCounters::labels_named},
        {"X", SymbolKind::procedure, 2, &RunCounters::procedures_named}},
       {"ELEMENTS", "PROCEDURES AND CALLS", "LABELS & JUMPS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunCounters counters;
    SymbolTable symbols;
    for (const Recording& r : c.recordings) {
      // The member pointer picks the field inside this case's own counters, which start afresh for
      // every row.
      record_in_table(symbols, r.name, r.kind, r.line, counters.*r.counter);
    }
    std::string text = report_of("T.PRJ", counters, symbols);
    std::vector<std::string> titles;
    const std::string title = "\r\nALPHA LISTING OF ALL ";
    // Collects what follows each title up to the next carriage return, in the order of the report.
    // Searching on from at + 1 keeps the loop from finding the same title again.
    for (std::size_t at = text.find(title); at != std::string::npos;
         at = text.find(title, at + 1)) {
      std::size_t start = at + title.size();
      titles.push_back(text.substr(start, text.find('\r', start) - start));
    }
    EXPECT_EQ(titles, c.titles);
  }
}

// The labels counter stays 1 after X became a procedure: its section opens with nothing in it.
TEST(Report, SectionWithoutEntriesKeepsItsHeadings) {
  RunCounters counters;
  SymbolTable symbols;
  record_in_table(symbols, "X", SymbolKind::label, 1, counters.labels_named);
  record_in_table(symbols, "X", SymbolKind::procedure, 2, counters.procedures_named);
  std::string text = report_of("T.PRJ", counters, symbols);
  // The tail holds the labels section and then the end of the report, with no entry line between
  // them, because X is now listed as a procedure.
  const std::string expected_end =
      "\r\n\r\n\r\nPROJECT FILE:   T.PRJ \r\n\r\n"
      "ALPHA LISTING OF ALL LABELS & JUMPS\r\n\r\n"
      "  ##  LABEL NAME/LINE #               TYPE\r\n\r\n"
      "\r\n\r\n\r\n************ END OF REPORT ************\r\n";
  ASSERT_GE(text.size(), expected_end.size());
  EXPECT_TRUE(same_report(text.substr(text.size() - expected_end.size()), expected_end));
}

}  // namespace
