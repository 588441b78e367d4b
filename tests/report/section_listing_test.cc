// Tests of the section listing: selection, order, entry lines, TYPE texts, declaration markers,
// rows of fourteen and repeat marks.
#include "report/section_listing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "report/golden.h"

namespace {

// The name is a std::string so that rows can hold names put together at run time. The case tables
// fill the fields by position, so their order must stay name, kind, line.
struct Recording {
  std::string name;
  SymbolKind kind;
  std::int64_t line;
};

// The names recorded on the lines `from` to `to`, one after the other.
std::vector<Recording> lines_of(const std::string& name, SymbolKind kind, std::int64_t from,
                                std::int64_t to) {
  std::vector<Recording> recordings;
  // Both ends are included: 1 to 14 gives 14 recordings, just one full row. If `from` is above
  // `to`, the result is empty.
  for (std::int64_t line = from; line <= to; ++line) recordings.push_back({name, kind, line});
  return recordings;
}

// `first` is taken by value, so the caller's list stays as it was. The order of the two parts
// counts, since a repeat mark depends on the field just before it.
std::vector<Recording> joined(std::vector<Recording> first, const std::vector<Recording>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

void record_all(SymbolTable& table, const std::vector<Recording>& recordings) {
  // One throwaway counter serves all kinds, because print_section is not given any counters; the
  // numbers in the entry lines come from the table.
  std::int64_t counter = 0;
  for (const Recording& r : recordings)
    record_in_table(table, r.name.c_str(), r.kind, r.line, counter);
}

// What print_section writes of the table, ordered as a run orders it after the last line, with
// CR LF turned back into LF so expectations read as lines.
std::string listing(SymbolTable& table, char selector, bool no_line_numbers) {
  // Must come before print_section, which reads table.ordered and not the table as it was
  // recorded.
  order_symbols(table);
  std::string written;
  TextWriter out = text_writer_for_string(written);
  print_section(out, table.ordered, selector, no_line_numbers);
  EXPECT_TRUE(flush_text(out));
  std::string lines;
  for (std::size_t i = 0; i < written.size(); ++i) {
    // Skips a carriage return only when a line feed follows it; a lone one stays in the text and
    // makes the comparison fail. At the last byte, compare sees a single character, which cannot
    // equal the pair.
    if (written.compare(i, 2, "\r\n") == 0) continue;  // the LF that follows stays
    lines += written[i];
  }
  return lines;
}

// Builds a new table for each call, so no case sees the symbols of another. The flag goes both
// into the table, before anything is recorded, and to print_section.
std::string listing(const std::vector<Recording>& recordings, char selector,
                    bool no_line_numbers = false) {
  SymbolTable table;
  table.no_line_numbers = no_line_numbers;
  record_all(table, recordings);
  return listing(table, selector, no_line_numbers);
}

// The fields "%5d" of the lines `from` to `to`.
std::string fields(int from, int to) {
  std::string text;
  for (int line = from; line <= to; ++line) {
    // An int has at most 11 characters with its sign, so 16 bytes hold the field and its closing
    // null.
    char field[16];
    std::snprintf(field, sizeof field, "%5d", line);
    text += field;
  }
  return text;
}

constexpr SymbolKind V = SymbolKind::variable;
constexpr SymbolKind L = SymbolKind::label;
constexpr SymbolKind J = SymbolKind::jump;
constexpr SymbolKind P = SymbolKind::procedure;
constexpr SymbolKind C = SymbolKind::call;

// A call has the same text as a variable, so a name that is only called shows as "VARIABLE" in the
// listing of all elements.
TEST(SectionListing, KindLabels) {
  struct Case {
    SymbolKind kind;
    const char* label;
  } cases[] = {
      {SymbolKind::procedure, "PROCEDURE & CALLS"}, {SymbolKind::execute, "EXECUTE OR TRANSFER"},
      {SymbolKind::label, "LABEL & JUMPS"},         {SymbolKind::jump, "SMART APPLICATION JUMP"},
      {SymbolKind::dos_command, "COMMAND CALLS"},   {SymbolKind::parameter, "PARAMETER"},
      {SymbolKind::variable, "VARIABLE"},           {SymbolKind::call, "VARIABLE"},
  };
  for (const Case& c : cases) {
    // Shows the enumerator's value as a character, which tells the rows apart when one fails.
    SCOPED_TRACE(static_cast<char>(c.kind));
    EXPECT_EQ(kind_label(c.kind), c.label);
  }
}

TEST(SectionListing, EntriesAndRows) {
  // The three names lie at and beyond the edge of the 30-column field: 30 bytes leave no blank
  // before the colon, 31 and 40 push the TYPE text right by 1 and 10 columns. None may be cut.
  const std::string name_30(30, 'N');
  const std::string name_31 = "$" + std::string(30, 'X');
  const std::string name_40 = "$" + std::string(39, 'Y');
  struct Case {
    const char* what;
    std::vector<Recording> recordings;
    // 'A' lists every kind. 'L' takes labels and names only jumped to, while 'P' and 'V' both
    // leave out names only called. A symbol goes by its latest declaration: $X, used and then
    // declared as a label, is gone from 'V'.
    char selector;
    // Written with plain line feeds, as the listing helper returns them. Lines of five digits may
    // touch, as in 999989999910000, but one of six or more is set off by a blank: 99999 and 123456
    // give "99999 123456". No blank is added where one is there already, after a repeat mark or at
    // the start of a row.
    std::string expected;
  } cases[] = {
      {"empty table", {}, 'A', ""},
      {"no symbol of the kind", {{"$A", V, 1}}, 'E', ""},
      {"14 occurrences fill one row", lines_of("$V", V, 1, 14), 'A',
       "  14: $V                            : VARIABLE\n"
       "     " +
           fields(1, 14) + "\n"},
      {"15 occurrences start a second row", lines_of("$V", V, 1, 15), 'A',
       "  15: $V                            : VARIABLE\n"
       "     " +
           fields(1, 14) + "\n     " + fields(15, 15) + "\n"},
      {"28 occurrences fill two rows and no third", lines_of("$V", V, 1, 28), 'A',
       "  28: $V                            : VARIABLE\n"
       "     " +
           fields(1, 14) + "\n     " + fields(15, 28) + "\n"},
      {"declared label: marker, then the declaration line again",
       {{"TOP", L, 1}, {"TOP", J, 3}},
       'A',
       "   2: TOP                           : LABEL & JUMPS\n"
       "    >    1    1    3\n"},
      {"declared label keeps its marker over a second row", lines_of("TOP", L, 20, 34), 'A',
       "  15: TOP                           : LABEL & JUMPS\n"
       "    >   20" +
           fields(20, 33) + "\n     " + fields(34, 34) + "\n"},
      {"undeclared symbol opens its row with five blanks",
       {{"FAR", J, 9}},
       'A',
       "   1: FAR                           : SMART APPLICATION JUMP\n"
       "         9\n"},
      {"repeat mark only repeats the field just before it",
       {{"$X", V, 4}, {"$X", V, 4}, {"$X", V, 7}, {"$X", V, 4}},
       'A',
       "   4: $X                            : VARIABLE\n"
       "         4   *     7    4\n"},
      {"repeat mark across a row boundary",
       joined(lines_of("$V", V, 1, 14), {{"$V", V, 14}, {"$V", V, 14}}), 'A',
       "  16: $V                            : VARIABLE\n"
       "     " +
           fields(1, 14) + "\n        *    * \n"},
      {"a procedure declared later shows its later declaration line",
       {{"MAIN", C, 3}, {"MAIN", P, 10}},
       'P',
       "   2: MAIN                          : PROCEDURE & CALLS\n"
       "    >   10    3   10\n"},
      {"lines of six digits widen their field, set off from the line before by a blank",
       {{"$BIG", V, 99999}, {"$BIG", V, 123456}},
       'A',
       "   2: $BIG                          : VARIABLE\n"
       "     99999 123456\n"},
      {"lines of every width up to the largest",
       {{"$M", V, 10},
        {"$M", V, 100},
        {"$M", V, 1000000},
        {"$M", V, 10000000000},
        {"$M", V, INT64_MAX}},
       'A',
       "   5: $M                            : VARIABLE\n"
       "        10  100 1000000 10000000000 9223372036854775807\n"},
      {"lines of five digits stay side by side as always",
       {{"$A", V, 99998}, {"$A", V, 99999}, {"$A", V, 10000}},
       'A',
       "   3: $A                            : VARIABLE\n"
       "     999989999910000\n"},
      {"a wide line behind the declaration line and behind another wide line",
       {{"FAR", L, 100000}, {"FAR", J, 100001}, {"FAR", J, 100001}, {"FAR", J, 1234567}},
       'L',
       "   4: FAR                           : LABEL & JUMPS\n"
       "    >100000 100000 100001   * 1234567\n"},
      {"a five-digit line behind a wide declaration line is set off from it",
       {{"BACK", J, 50000}, {"BACK", L, 150000}},
       'L',
       "   2: BACK                          : LABEL & JUMPS\n"
       "    >150000 50000 150000\n"},
      {"a wide line after a repeat mark, whose blank sets it off already",
       {{"$W", V, 100000}, {"$W", V, 100000}, {"$W", V, 100001}, {"$W", V, 100001}},
       'A',
       "   4: $W                            : VARIABLE\n"
       "     100000   * 100001   * \n"},
      {"a wide line behind a five-digit declaration line",
       {{"NEAR", L, 99999}, {"NEAR", J, 100000}},
       'L',
       "   2: NEAR                          : LABEL & JUMPS\n"
       "    >9999999999 100000\n"},
      {"a wide line opening a continuation row needs no extra blank",
       joined(lines_of("$W", V, 1, 14), {{"$W", V, 100000}}), 'A',
       "  15: $W                            : VARIABLE\n"
       "     " +
           fields(1, 14) + "\n     100000\n"},
      {"name of 30 bytes fills the column exactly",
       {{name_30, C, 1}},
       'A',
       "   1: " + name_30 + ": VARIABLE\n     " + fields(1, 1) + "\n"},
      {"name of 31 bytes pushes the TYPE text right",
       {{name_31, V, 1}},
       'A',
       "   1: " + name_31 + ": VARIABLE\n     " + fields(1, 1) + "\n"},
      {"name of 40 bytes is written whole",
       {{name_40, V, 2}},
       'A',
       "   1: " + name_40 + ": VARIABLE\n     " + fields(2, 2) + "\n"},
      {"a name with % is data, not a format",
       {{"$%s%d%n", V, 5}},
       'A',
       "   1: $%s%d%n                       : VARIABLE\n     " + fields(5, 5) + "\n"},
      {"the labels section lists the names only jumped to",
       {{"$V", V, 1}, {"HOME", L, 2}, {"AWAY", J, 3}, {"MAIN", P, 4}},
       'L',
       "   1: AWAY                          : SMART APPLICATION JUMP\n"
       "         3\n"
       "   1: HOME                          : LABEL & JUMPS\n"
       "    >    2    2\n"},
      {"a name only called is in no procedures section", {{"SUB", C, 1}}, 'P', ""},
      {"a name only called is in no variables section", {{"SUB", C, 1}}, 'V', ""},
      {"a name only called is in the listing of all elements",
       {{"SUB", C, 1}},
       'A',
       "   1: SUB                           : VARIABLE\n         1\n"},
      {"a variable declared as a label is listed as a label",
       {{"$X", V, 1}, {"$X", L, 2}},
       'V',
       ""},
      {"names in ascending unsigned byte order",
       {{"b", V, 1},
        {"\x80", V, 2},
        {"TOP", V, 3},
        {"1A", V, 4},
        {"%1", V, 5},
        {"$A", V, 6},
        {"AB", V, 7},
        {"ABC", V, 8},
        {"A", V, 9}},
       'A',
       "   1: $A                            : VARIABLE\n         6\n"
       "   1: %1                            : VARIABLE\n         5\n"
       "   1: 1A                            : VARIABLE\n         4\n"
       "   1: A                             : VARIABLE\n         9\n"
       "   1: AB                            : VARIABLE\n         7\n"
       "   1: ABC                           : VARIABLE\n         8\n"
       "   1: TOP                           : VARIABLE\n         3\n"
       "   1: b                             : VARIABLE\n         1\n"
       "   1: \x80                             : VARIABLE\n         2\n"},
  };
  // Leaves out the third argument, so every case here is listed with line numbers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listing(c.recordings, c.selector), c.expected);
  }
}

TEST(SectionListing, WithoutLineNumbersOnlyEntryLines) {
  struct Case {
    const char* what;
    std::vector<Recording> recordings;
    char selector;
    std::string expected;
  } cases[] = {
      {"entries follow each other",
       {{"TOP", L, 1}, {"TOP", J, 3}, {"$A", V, 2}, {"$A", V, 2}},
       'A',
       "   2: $A                            : VARIABLE\n"
       "   2: TOP                           : LABEL & JUMPS\n"},
      {"a five-digit count widens its field", lines_of("$MANY", V, 1, 10000), 'V',
       "10000: $MANY                         : VARIABLE\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(listing(c.recordings, c.selector, true), c.expected);
  }
}

TEST(SectionListing, WritesCarriageReturnLineFeed) {
  SymbolTable table;
  record_all(table, {{"TOP", L, 1}, {"TOP", J, 3}});
  order_symbols(table);
  // Reads the writer's output directly, because the listing helper turns CR LF into LF and would
  // hide what is tested here.
  std::string written;
  TextWriter out = text_writer_for_string(written);
  print_section(out, table.ordered, 'L', false);
  ASSERT_TRUE(flush_text(out));
  EXPECT_EQ(written,
            "   2: TOP                           : LABEL & JUMPS\r\n"
            "    >    1    1    3\r\n");
}

// The parameter named by a "%" at the end of its line holds that line feed, which the report's
// text stream writes as CR LF like every other; the name's field is filled as its own bytes
// count.
TEST(SectionListing, LineFeedInANameEndsInCarriageReturnLineFeed) {
  SymbolTable table;
  record_all(table, {{"%\n", SymbolKind::parameter, 1}, {"%\n", SymbolKind::parameter, 2}});
  order_symbols(table);
  // The same ordered table is printed in both modes, so the entry line must come out alike and
  // only the row of line numbers may be missing.
  for (bool no_line_numbers : {false, true}) {
    SCOPED_TRACE(no_line_numbers ? "without line numbers" : "with line numbers");
    std::string written;
    TextWriter out = text_writer_for_string(written);
    print_section(out, table.ordered, '%', no_line_numbers);
    ASSERT_TRUE(flush_text(out));
    // The name counts as two bytes, "%" and the line feed, so 28 blanks fill it up to 30. The
    // carriage return added on output is not counted, and the colon therefore stands after 28
    // blanks on the second line.
    EXPECT_EQ(written, "   2: %\r\n" + std::string(28, ' ') + ": PARAMETER\r\n" +
                           (no_line_numbers ? "" : "         1    2\r\n"));
  }
}

// Each call of the helper orders the table again and prints it. A listing, even one with another
// selector in between, must therefore leave the symbols, their lines and their order as they were.
TEST(SectionListing, SameTableListsAlikeEveryTime) {
  SymbolTable table;
  record_all(table, joined(lines_of("$V", V, 1, 20), {{"TOP", L, 3}, {"TOP", J, 9}}));
  std::string first = listing(table, 'A', false);
  EXPECT_EQ(listing(table, 'L', false),
            "   2: TOP                           : LABEL & JUMPS\n    >    3    3    9\n");
  EXPECT_EQ(listing(table, 'A', false), first);
}

// Two hundred thousand names recorded in descending order, as a generated script may declare
// them, are listed in ascending order.
TEST(SectionListing, ListsTwoHundredThousandNamesRecordedInDescendingOrder) {
  constexpr int kNames = 200000;
  // Holds each name at its own number, so the expected text can be built in ascending order
  // although the names are recorded in descending order.
  std::vector<std::string> names(kNames);
  SymbolTable table;
  table.no_line_numbers = true;
  std::int64_t counter = 0;
  for (int i = kNames - 1; i >= 0; --i) {
    char name[16];
    // The zeros in front make byte order agree with number order; without them "$N10" would sort
    // before "$N2". Two characters, six digits and the closing null take 9 of the 16 bytes.
    std::snprintf(name, sizeof name, "$N%06d", i);
    names[i] = name;
    record_in_table(table, name, V, kNames - i, counter);
  }
  std::string text = listing(table, 'V', true);
  std::string expected;
  for (int i = 0; i < kNames; ++i) {
    // Each name occurs once and is 8 bytes long, so 22 blanks fill its field. With the count and
    // the TYPE text a line has 47 bytes, and the whole listing 9,400,000.
    expected += "   1: " + names[i] + std::string(30 - names[i].size(), ' ') + ": VARIABLE\n";
  }
  EXPECT_TRUE(same_report(text, expected));
}

}  // namespace
