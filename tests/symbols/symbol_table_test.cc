// Tests of the symbol table: recording, kinds, counters, space accounting and name order.
#include "symbols/symbol_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <new>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives the symbol table through record_in_table and checks what it keeps: kind, declaration
// line, occurrences and their lines, the caller's counter, the space total and the name order. The
// helpers find, in_order and only_node call order_symbols before they read table.ordered, so tests
// may record freely and then look. Expected values are written out by hand in the small tests; the
// large ones compare with sorted names or with a std::map filled from the same recordings. Random
// input comes from generators with fixed seeds.
std::vector<std::int64_t> lines_of(const SymbolNode& node) {
  std::vector<std::int64_t> lines;
  for_each_occurrence_line(node, [&](std::int64_t line) { lines.push_back(line); });
  return lines;
}

// The node of `name` in the table after its ordering, or null.
const SymbolNode* find(SymbolTable& table, const std::string& name) {
  // The list is ordered first because the loop reads table.ordered, not the index that recordings
  // go through. The node returned belongs to the table and must not outlive it.
  order_symbols(table);
  for (const SymbolNode* node : table.ordered) {
    if (name == node->name) return node;
  }
  return nullptr;
}

// The names of the table in the order of its ordered list.
std::vector<std::string> in_order(SymbolTable& table) {
  order_symbols(table);
  std::vector<std::string> names;
  for (const SymbolNode* node : table.ordered) names.push_back(node->name);
  return names;
}

// The one node of a table that holds one name.
const SymbolNode& only_node(SymbolTable& table) {
  order_symbols(table);
  // EXPECT is used because the fatal ASSERT macros need a function that returns void. The table
  // must hold at least one name, since front() is taken either way.
  EXPECT_EQ(table.ordered.size(), 1u);
  return *table.ordered.front();
}

// The arguments of one record_in_table call apart from table and counter, so that cases can list
// their recordings as data.
struct Recording {
  const char* name;
  SymbolKind kind;
  std::int64_t line;
};

TEST(SymbolTable, WorkedExampleWithLineNumbers) {
  SymbolTable table;
  std::int64_t procedure_calls = 0, variables_used = 0, procedures_named = 0;
  // Each step names the counter it passes and the totals expected once it is done. A new name adds
  // 23, its length plus 1, and 6 + 6 for its first line: MAIN gives 23 + 5 + 12 = 40, and $X adds
  // 38 to make 78. Each repeat adds 6 more, whatever its kind.
  struct Step {
    Recording recording;
    std::int64_t* counter;
    std::int64_t counter_after, count_after, space_after;
  } steps[] = {
      {{"MAIN", SymbolKind::call, 3}, &procedure_calls, 1, 1, 40},
      {{"$X", SymbolKind::variable, 4}, &variables_used, 1, 2, 78},
      {{"$X", SymbolKind::variable, 4}, &variables_used, 1, 2, 84},
      {{"MAIN", SymbolKind::procedure, 10}, &procedures_named, 1, 2, 90},
      {{"MAIN", SymbolKind::procedure, 20}, &procedures_named, 2, 2, 96},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.recording.name);
    record_in_table(table, step.recording.name, step.recording.kind, step.recording.line,
                    *step.counter);
    EXPECT_EQ(*step.counter, step.counter_after);
    EXPECT_EQ(table.symbol_count, step.count_after);
    EXPECT_EQ(table.symbol_space, step.space_after);
  }
  const SymbolNode* main_node = find(table, "MAIN");
  ASSERT_NE(main_node, nullptr);
  EXPECT_EQ(main_node->kind, SymbolKind::procedure);
  EXPECT_EQ(main_node->occurrences, 3);
  EXPECT_EQ(main_node->declared_line, 10);
  EXPECT_EQ(lines_of(*main_node), (std::vector<std::int64_t>{3, 10, 20}));
  const SymbolNode* x = find(table, "$X");
  ASSERT_NE(x, nullptr);
  // Zero means that no recording declared the name.
  EXPECT_EQ(x->declared_line, 0);
  EXPECT_EQ(lines_of(*x), (std::vector<std::int64_t>{4, 4}));
  // The declarations of MAIN went to the counter they were given and left the call's counter
  // alone.
  EXPECT_EQ(procedure_calls, 1);
}

TEST(SymbolTable, WorkedExampleWithoutLineNumbers) {
  SymbolTable table;
  // Set before the first recording, so that no line is stored for any of them.
  table.no_line_numbers = true;
  std::int64_t calls = 0, variables = 0, procedures = 0;
  record_in_table(table, "MAIN", SymbolKind::call, 3, calls);
  record_in_table(table, "$X", SymbolKind::variable, 4, variables);
  record_in_table(table, "$X", SymbolKind::variable, 4, variables);
  record_in_table(table, "MAIN", SymbolKind::procedure, 10, procedures);
  record_in_table(table, "MAIN", SymbolKind::procedure, 20, procedures);
  // The parts of 6 fall away: 23 + 5 for MAIN and 23 + 3 for $X make 54, against 96 with line
  // numbers.
  EXPECT_EQ(table.symbol_space, 54);
  EXPECT_EQ(table.symbol_count, 2);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(variables, 1);
  EXPECT_EQ(procedures, 2);
  const SymbolNode* main_node = find(table, "MAIN");
  ASSERT_NE(main_node, nullptr);
  EXPECT_EQ(main_node->kind, SymbolKind::procedure);
  // Occurrences are still counted, although there are no lines to list.
  EXPECT_EQ(main_node->occurrences, 3);
  EXPECT_TRUE(lines_of(*main_node).empty());
}

// A recording returns the number of its name's node, counted in the order the names came: the
// language server numbers its names by it.
TEST(SymbolTable, ARecordingReturnsItsNodesNumber) {
  // A repeat gives back the first number even under another kind, as MAIN does when it goes from
  // call to procedure. MAIN2 begins with a known name but is a name of its own, so it takes the
  // next number.
  struct Step {
    const char* name;
    SymbolKind kind;
    std::uint32_t number;
  } steps[] = {
      {"MAIN", SymbolKind::call, 0},      {"$X", SymbolKind::variable, 1},
      {"MAIN", SymbolKind::procedure, 0}, {"%1", SymbolKind::parameter, 2},
      {"$X", SymbolKind::variable, 1},    {"MAIN2", SymbolKind::label, 3},
  };
  SymbolTable table;
  table.no_line_numbers = true;
  std::int64_t counter = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    EXPECT_EQ(record_in_table(table, step.name, step.kind, 1, counter), step.number);
    EXPECT_EQ(symbol_name(node_at(table.nodes, step.number)), step.name);
  }
  // Past the first block of nodes and past the index's growth, the numbers still find the names.
  for (int i = 0; i < 5000; ++i) {
    std::string name = "N" + std::to_string(i);
    std::uint32_t number = record_in_table(table, name, SymbolKind::label, 2, counter);
    // The steps above used up numbers 0 to 3, so the first new name here gets 4. ASSERT stops at
    // the first mismatch instead of reporting thousands.
    ASSERT_EQ(number, static_cast<std::uint32_t>(4 + i));
    ASSERT_EQ(record_in_table(table, name, SymbolKind::jump, 3, counter), number);
  }
}

// A label or procedure recording takes over the kind and the line when the node has another kind;
// a repeat of the same declaration keeps the first line, and uses such as calls and jumps change
// neither. The counter rises for a new name and for every repeat that is not a variable or
// parameter.
TEST(SymbolTable, KindPromotionAndCounterRule) {
  struct Case {
    const char* what;
    std::vector<Recording> recordings;
    SymbolKind kind;
    std::int64_t head_line;
    std::int64_t counter;  // the one counter that every recording of the case is given
  } cases[] = {
      {"call then declaration",
       {{"P", SymbolKind::call, 1}, {"P", SymbolKind::procedure, 5}},
       SymbolKind::procedure,
       5,
       2},
      {"jump then label",
       {{"L", SymbolKind::jump, 2}, {"L", SymbolKind::label, 7}},
       SymbolKind::label,
       7,
       2},
      {"two declarations keep the first line",
       {{"P", SymbolKind::procedure, 3}, {"P", SymbolKind::procedure, 9}},
       SymbolKind::procedure,
       3,
       2},
      {"label then procedure takes the later",
       {{"N", SymbolKind::label, 3}, {"N", SymbolKind::procedure, 9}},
       SymbolKind::procedure,
       9,
       2},
      {"call of a label changes nothing",
       {{"N", SymbolKind::label, 3}, {"N", SymbolKind::call, 9}},
       SymbolKind::label,
       3,
       2},
      {"variable repeats count once",
       {{"$V", SymbolKind::variable, 1},
        {"$V", SymbolKind::variable, 1},
        {"$V", SymbolKind::variable, 2},
        {"$V", SymbolKind::variable, 3},
        {"$V", SymbolKind::variable, 4}},
       SymbolKind::variable,
       0,
       1},
      {"variable of a label is a repeat",
       {{"$L", SymbolKind::label, 1}, {"$L", SymbolKind::variable, 1}},
       SymbolKind::label,
       1,
       1},
      {"parameter repeats count once",
       {{"%1", SymbolKind::parameter, 1}, {"%1", SymbolKind::parameter, 1}},
       SymbolKind::parameter,
       0,
       1},
      {"executes count every time",
       {{"A.PRJ", SymbolKind::execute, 1}, {"A.PRJ", SymbolKind::execute, 2}},
       SymbolKind::execute,
       0,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolTable table;
    std::int64_t counter = 0;
    // With one counter for all recordings of a case, its final value is the number of them that
    // counted: five of $V give 1, two executes give 2.
    for (const Recording& r : c.recordings) record_in_table(table, r.name, r.kind, r.line, counter);
    EXPECT_EQ(table.symbol_count, 1);
    const SymbolNode& node = only_node(table);
    EXPECT_EQ(node.kind, c.kind);
    EXPECT_EQ(node.declared_line, c.head_line);
    EXPECT_EQ(node.occurrences, static_cast<std::int64_t>(c.recordings.size()));
    // Repeats that do not raise the counter still leave a line each.
    EXPECT_EQ(lines_of(node).size(), c.recordings.size());
    EXPECT_EQ(counter, c.counter);
  }
}

TEST(SymbolTable, OrdersNamesByUnsignedBytes) {
  SymbolTable table;
  std::int64_t counter = 0;
  // The names are given out of order and include the empty one, prefixes of one another, and bytes
  // above 0x7F. Compared as signed characters, \x80 and \xA0 would sort before the letters instead
  // of after them.
  for (const char* name : {"b", "\xA0X", "ABC", "AB", "A", "%1", "$Z", "9", "", "a", "\x80"}) {
    record_in_table(table, name, SymbolKind::variable, 1, counter);
  }
  EXPECT_EQ(in_order(table), (std::vector<std::string>{"", "$Z", "%1", "9", "A", "AB", "ABC", "a",
                                                       "b", "\x80", "\xA0X"}));
  EXPECT_EQ(table.symbol_count, 11);
}

TEST(SymbolTable, EmptyNameTakesOneByteOfNameSpace) {
  SymbolTable table;
  std::int64_t counter = 0;
  record_in_table(table, "", SymbolKind::variable, 1, counter);
  // The lone 1 is the byte an empty name still takes; the rest is what any name with one
  // occurrence costs, 36 in all.
  EXPECT_EQ(table.symbol_space, 23 + 1 + 6 + 6);
}

TEST(SymbolTable, AnyInsertionOrderGivesTheSameOrder) {
  constexpr int kNames = 5000;
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    char name[16];
    // The zeros in front make byte order agree with number order, so `names` is already the
    // expected result.
    std::snprintf(name, sizeof name, "L%05d", i);
    names.push_back(name);
  }
  std::vector<std::string> descending(names.rbegin(), names.rend());
  std::vector<std::string> shuffled = names;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  // Ascending, descending and shuffled input must all end in the same list, so the order cannot
  // depend on which name came first.
  for (const auto* order : {&names, &descending, &shuffled}) {
    SymbolTable table;
    std::int64_t counter = 0;
    for (const std::string& name : *order)
      record_in_table(table, name.c_str(), SymbolKind::label, 1, counter);
    EXPECT_EQ(in_order(table), names);
    EXPECT_EQ(table.symbol_count, kNames);
    // Each label is recorded once, so the counter equals the number of names.
    EXPECT_EQ(counter, kNames);
  }
}

// Names of up to twelve bytes from a few letters cover every way two names can relate around the
// eighth byte, up to which nodes compare a number rather than the bytes.
TEST(SymbolTable, NamesAroundTheEighthByteOrderAndRepeatExactly) {
  // The byte \xC0 is above 0x7F, so a signed comparison would put it on the wrong side of A and B.
  const char letters[] = {'A', 'B', '\xC0'};
  std::mt19937 random(11);
  std::map<std::string, std::int64_t> expected;  // std::string orders by unsigned bytes as well
  SymbolTable table;
  std::int64_t counter = 0;
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 12, so names end before, at and after the eighth byte.
    std::string name(random() % 13, 'A');
    for (char& byte : name) byte = letters[random() % 3];
    // Half of the longer names get the same first eight bytes, which leaves their order to the
    // bytes that follow. The length test keeps shorter names from being stretched to eight.
    if (random() % 2 == 0 && name.size() >= 8) name.replace(0, 8, "ABABABAB");  // one shared key
    ++expected[name];
    record_in_table(table, name.c_str(), SymbolKind::variable, i + 1, counter);
  }
  std::vector<std::string> names;
  for (const auto& [name, count] : expected) names.push_back(name);
  // The order is checked as a whole first; the look-ups below would say little if it were wrong.
  ASSERT_EQ(in_order(table), names);
  for (const auto& [name, count] : expected) {
    SCOPED_TRACE(name);
    const SymbolNode* node = find(table, name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->occurrences, count);
    // The stored count and the number of lines read back are kept apart in the node, so both are
    // compared with the model.
    EXPECT_EQ(static_cast<std::int64_t>(lines_of(*node).size()), count);
  }
}

// Lines are kept as the growth over the line before; any sequence at all must come back as it went
// in, over many pieces of the list and across every width of the growth.
TEST(SymbolTable, KeepsAnySequenceOfLines) {
  std::vector<std::int64_t> lines = {1, 1};
  for (int bits = 1; bits < 62; ++bits) {  // growths of every width, all bits set and one more
    // From 7, the round for 3 bits adds 7 and then 1, giving 14 and 15. Each round adds 2^bits in
    // total, so the last one ends at 2^62 - 1 and no sum overflows.
    lines.push_back(lines.back() + (std::int64_t{1} << bits) - 1);
    lines.push_back(lines.back() + 1);
  }
  // Lines may also go backwards, be negative or repeat. The step from INT64_MIN to 5 is larger
  // than a signed 64-bit number can hold, yet must come back exactly.
  for (std::int64_t line : {INT64_MAX, std::int64_t{0}, std::int64_t{-1}, INT64_MIN,
                            std::int64_t{5}, std::int64_t{5}}) {
    lines.push_back(line);
  }
  // A long run of small growths follows the extremes, to show that the list goes on correctly
  // after them.
  for (std::int64_t line = 6; line < 3000; line += 7) lines.push_back(line);
  SymbolTable table;
  std::int64_t counter = 0;
  for (std::int64_t line : lines) record_in_table(table, "$L", SymbolKind::variable, line, counter);
  const SymbolNode& node = only_node(table);
  EXPECT_EQ(lines_of(node), lines);
  EXPECT_EQ(node.occurrences, static_cast<std::int64_t>(lines.size()));
}

TEST(SymbolTable, SameNameTwiceOnOneLineGivesTwoCells) {
  SymbolTable table;
  std::int64_t counter = 0;
  record_in_table(table, "$A", SymbolKind::variable, 2, counter);
  record_in_table(table, "$A", SymbolKind::variable, 2, counter);
  EXPECT_EQ(lines_of(only_node(table)), (std::vector<std::int64_t>{2, 2}));
  // The name's 2 bytes, the 36 that an empty name with one occurrence takes, and 6 for the second
  // occurrence: 44.
  EXPECT_EQ(table.symbol_space, 2 + 36 + 6);
}

TEST(SymbolTable, KeepsTheNameAsItsOwnCopy) {
  SymbolTable table;
  std::int64_t counter = 0;
  char buffer[] = "NAME";
  record_in_table(table, buffer, SymbolKind::variable, 1, counter);
  // Changing the caller's buffer after the recording must not reach the node.
  buffer[0] = 'X';
  EXPECT_STREQ(only_node(table).name, "NAME");
}

// A node holds a name's length in 20 bits: a longer name is refused as storage that ran out, not
// recorded under a shorter length, and the table goes on as it was.
TEST(SymbolTable, ANameTooLongForANodeIsRefusedAndTheTableKept) {
  SymbolTable table;
  std::int64_t counter = 0;
  // The longest name allowed must be accepted, so the test covers both sides of the limit.
  const std::string longest(kLongestName, 'A');
  record_in_table(table, longest, SymbolKind::variable, 1, counter);
  EXPECT_THROW(record_in_table(table, longest + "B", SymbolKind::variable, 2, counter),
               std::bad_alloc);
  // Recording the long name again after the refusal shows that the table can still find its node
  // and extend it.
  record_in_table(table, longest, SymbolKind::variable, 3, counter);
  const SymbolNode& node = only_node(table);
  EXPECT_EQ(symbol_name(node), longest);
  EXPECT_EQ(lines_of(node), (std::vector<std::int64_t>{1, 3}));
  // Only the first recording counted: the refused one left the counter alone, and the third is a
  // repeat of a variable.
  EXPECT_EQ(counter, 1);
}

// A std::map as the model of the table: over names that share their first eight bytes, every
// kind, and names the index meets only after it has grown several times, the ordered table
// holds each name's kind, declaration line, count and lines as the recordings give them.
TEST(SymbolTable, OrderedTableHoldsWhatTheRecordingsGive) {
  // What one name should end up with; its occurrence count is the size of `lines`.
  struct Model {
    SymbolKind kind;
    std::int64_t declared_line;
    std::vector<std::int64_t> lines;
  };
  const char letters[] = {'A', 'B', '\xC0'};
  const SymbolKind kinds[] = {SymbolKind::variable, SymbolKind::label, SymbolKind::procedure,
                              SymbolKind::call, SymbolKind::jump};
  auto declares = [](SymbolKind kind) {
    return kind == SymbolKind::label || kind == SymbolKind::procedure;
  };
  std::mt19937 random(5);
  std::map<std::string, Model> model;
  std::int64_t model_counter = 0;
  SymbolTable table;
  std::int64_t counter = 0;
  for (int i = 0; i < 30000; ++i) {
    std::string name(random() % 13, 'A');
    for (char& byte : name) byte = letters[random() % 3];
    if (random() % 2 == 0 && name.size() >= 8) name.replace(0, 8, "ABABABAB");
    SymbolKind kind = kinds[random() % 5];
    std::int64_t line = i / 3 + 1;
    record_in_table(table, name.c_str(), kind, line, counter);
    auto [entry, is_new] = model.try_emplace(name, Model{kind, declares(kind) ? line : 0, {}});
    // The kinds must differ: a second label for a label keeps the first line, while a procedure
    // after a label takes over both kind and line.
    if (!is_new && declares(kind) && kind != entry->second.kind) {
      entry->second.kind = kind;
      entry->second.declared_line = line;
    }
    entry->second.lines.push_back(line);
    // Of the five kinds drawn here, variable is the only one whose repeats do not count.
    if (is_new || kind != SymbolKind::variable) ++model_counter;
  }
  order_symbols(table);
  // Equal sizes must be certain before the loop, which steps through both containers together and
  // would otherwise run past the shorter list.
  ASSERT_EQ(table.ordered.size(), model.size());
  std::int64_t space = 0;
  auto node = table.ordered.begin();
  for (const auto& [name, entry] : model) {
    SCOPED_TRACE(name);
    const SymbolNode& ordered = **node++;
    EXPECT_EQ(ordered.name, name);
    EXPECT_EQ(ordered.kind, entry.kind);
    EXPECT_EQ(ordered.declared_line, entry.declared_line);
    EXPECT_EQ(ordered.occurrences, static_cast<std::int64_t>(entry.lines.size()));
    EXPECT_EQ(lines_of(ordered), entry.lines);
    // The same sum as in the worked example: a name of 2 bytes with 3 lines takes 23 + 2 + 1 + 6 *
    // 4 = 50.
    space += 23 + static_cast<std::int64_t>(name.size()) + 1 +
             6 * (1 + static_cast<std::int64_t>(entry.lines.size()));
  }
  EXPECT_EQ(counter, model_counter);
  EXPECT_EQ(table.symbol_count, static_cast<std::int64_t>(model.size()));
  EXPECT_EQ(table.symbol_space, space);
}

TEST(SymbolTable, OrderingIsDoneOnce) {
  struct Case {
    const char* what;
    std::vector<const char*> names;
    std::vector<std::string> ordered;
  } cases[] = {
      {"names", {"C", "A", "B"}, {"A", "B", "C"}},
      {"a table that holds no name", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SymbolTable table;
    std::int64_t counter = 0;
    for (const char* name : c.names) record_in_table(table, name, SymbolKind::variable, 1, counter);
    EXPECT_EQ(in_order(table), c.ordered);
    // The helpers above order the table on every call, so a repeated ordering must leave the list
    // as it is, also when it is empty.
    EXPECT_EQ(in_order(table), c.ordered);  // a second ordering changes nothing
  }
}

}  // namespace
