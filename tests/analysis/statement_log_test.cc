// Tests of the statement log that a check or tags run attaches to the analysis: it hears of
// exactly the names the classifier records, and of a keyword with nothing behind it.
#include "analysis/statement_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"

namespace {

struct Event {
  StatementKeyword keyword;
  std::optional<std::string> name;  // empty for a keyword with nothing behind it
  int column;                       // in the normalised line
  bool operator==(const Event&) const = default;
};

void PrintTo(const Event& event, std::ostream* out) {
  *out << keyword_text(event.keyword) << " " << event.name.value_or("(none)") << " at "
       << event.column;
}

std::vector<Event> events_of(const StatementLog& log) {
  std::vector<Event> events;
  for (const StatementEvent& event : log.events) {
    std::optional<std::string> name;
    if (event.named) name = std::string(event_name(log, event));
    events.push_back({event.keyword, name, event.column});
  }
  return events;
}

TEST(StatementLog, HearsOfEveryNameAsTheClassifierRecordsIt) {
  using K = StatementKeyword;
  struct Case {
    const char* line;
    std::vector<Event> events;
  } cases[] = {
      {"LABEL START\n", {{K::label, "START", 6}}},
      {"   label  start\n", {{K::label, "START", 7}}},
      {"LABELS ARE FUN\n", {{K::label, "ARE", 7}}},
      {"LABEL", {{K::label, std::nullopt, 5}}},
      {"PROCEDURE JUMP X\n", {{K::jump, "X", 15}}},
      {"XJUMP Y JUMP Z\n", {{K::jump, "Y", 6}}},
      {"JUMP \n", {{K::jump, std::nullopt, 6}}},  // nothing but the line end behind it
      {"CALL A CALL B\n", {{K::call, "A", 5}, {K::call, "B", 12}}},
      {"CALL A XCALL B\n", {{K::call, "A", 5}}},
      {"CALL A CALL \n", {{K::call, "A", 5}, {K::call, std::nullopt, 13}}},
      {"execute a.prj TRANSFER B\n", {{K::execute, "A.PRJ", 8}}},
      {"TRANSFER  NEXT.PRJ %1\n", {{K::transfer, "NEXT.PRJ", 10}}},
      {"MESSAGE CALL HOME\n", {}},
      {"X\tCALL Y\n", {}},
      {"' JUMP X\n", {}},
      {"COMMAND DIR\n", {}},
      {"$A = %1\n", {}},
      // A keyword at the line's end without its blank: an event with no name at the end.
      {"CALL A CALL\n", {{K::call, "A", 5}, {K::call, std::nullopt, 11}}},
      {"EXECUTE A.PRJ EXECUTE", {{K::execute, "A.PRJ", 8}, {K::execute, std::nullopt, 21}}},
      {"PROCEDURE P JUMP\n", {{K::procedure, "P", 10}, {K::jump, std::nullopt, 16}}},
      {"CALL CALL\n", {{K::call, "CALL", 5}}},  // the name of the first
      {"JUMP A JUMP\n", {{K::jump, "A", 5}}},   // a second JUMP is not sought
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SymbolTable symbols;
    RunCounters counters;
    StatementLog log;
    Analysis analysis{&symbols, counters};
    analysis.log = &log;
    char line[kLineBufferSize];
    std::strcpy(line, c.line);
    classify_line(analysis, line, 7);
    EXPECT_EQ(events_of(log), c.events);
    std::int64_t named = 0;
    for (const StatementEvent& event : log.events) {
      EXPECT_EQ(event.line, 7);
      named += event.named ? 1 : 0;
    }
    // Every named event is one recording of the table, none more.
    EXPECT_EQ(named, counters.labels_named + counters.label_jumps + counters.procedures_named +
                         counters.procedure_calls + counters.exec_transfers);
  }
}

// A log of every name, as a references run keeps, hears of the COMMAND lines, variables and
// parameters too, in the order the table records them, each where it begins.
TEST(StatementLog, EveryNameAsTheTableRecordsIt) {
  using K = StatementKeyword;
  struct Case {
    const char* line;
    std::vector<Event> events;
  } cases[] = {
      {"$A = %1 $B\n", {{K::parameter, "%1", 5}, {K::variable, "$A", 0}, {K::variable, "$B", 8}}},
      {"  x $name.txt %%1\n",
       {{K::parameter, "%%", 12}, {K::parameter, "%1", 13}, {K::variable, "$NAME", 2}}},
      {"COMMAND DIR /W\n", {{K::command, "COMMAND DIR /W", 0}}},
      {"LABEL $L1\n", {{K::label, "$L1", 6}, {K::variable, "$L1", 6}}},
      {"CALL B $A\n", {{K::call, "B", 5}, {K::variable, "$A", 7}}},
      {"$A CALL B\n", {{K::call, "B", 8}}},           // the scan starts behind the CALL
      {"ASK %1 $NAME\n", {{K::parameter, "%1", 4}}},  // no variable behind ASK
      {"X $ $-\n", {{K::variable, "$", 4}}},          // the "$" alone names nothing
      {"' $A %1\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    RunCounters counters;
    StatementLog log;
    log.every_name = true;
    Analysis analysis{nullptr, counters};  // as a check run, which fills no table
    analysis.log = &log;
    char line[kLineBufferSize];
    std::strcpy(line, c.line);
    classify_line(analysis, line, 3);
    EXPECT_EQ(events_of(log), c.events);
  }
}

// A keyword that ends its line without its blank is logged with no name exactly where the line
// with that blank logs one with no name there too, unless the line records a name that ends
// where the keyword does (CALL CALL calls CALL; COMMANDS JUMP is one DOS command, whose name a
// log of every name hears of). Every line of up to three words from a small
// vocabulary, then each bare keyword, is tried both ways.
TEST(StatementLog, AKeywordEndingTheLineIsLoggedWhereItsBlankWouldMakeItOne) {
  const char* words[] = {"LABEL",    "PROCEDURE", "JUMP",     "CALL",    "EXECUTE",
                         "TRANSFER", "COMMAND",   "COMMANDS", "MESSAGE", "XCALL",
                         "XJUMP",    "A.PRJ",     "$A",       "=",       "IF"};
  const char* bare[] = {"JUMP", "CALL", "EXECUTE", "TRANSFER", "XJUMP", "XCALL"};
  // The last event of the line, when it has no name and stands at `column`.
  auto nameless_at = [](const StatementLog& log, int column) -> const StatementEvent* {
    if (log.events.empty()) return nullptr;
    const StatementEvent& last = log.events.back();
    return !last.named && last.column == column ? &last : nullptr;
  };
  auto classify = [](const std::string& text, StatementLog& log, bool every_name = false) {
    log.every_name = every_name;
    RunCounters counters;
    Analysis analysis{nullptr, counters};  // as a check run, which fills no table
    analysis.log = &log;
    char line[kLineBufferSize];
    std::strcpy(line, text.c_str());
    classify_line(analysis, line, 1);
  };
  int told = 0;
  std::vector<std::string> prefixes = {""};
  for (int length = 0; length < 3; ++length) {
    std::vector<std::string> longer;
    for (const std::string& prefix : prefixes) {
      for (const char* word : words) longer.push_back(prefix + word + " ");
    }
    prefixes.insert(prefixes.end(), longer.begin(), longer.end());
  }
  for (const std::string& prefix : prefixes) {
    for (const char* keyword : bare) {
      std::string text = prefix + keyword;
      StatementLog without, with, every;
      classify(text + "\n", without);
      classify(text + " \n", with);
      classify(text + "\n", every, true);
      int end = static_cast<int>(text.size());
      const StatementEvent* expected = nameless_at(with, end + 2);  // behind the line feed
      bool a_name_ends_there = false;
      for (const StatementEvent& event : every.events) {
        a_name_ends_there =
            a_name_ends_there ||
            (event.named && event.column + static_cast<int>(event.name_size) == end);
      }
      if (a_name_ends_there) expected = nullptr;
      const StatementEvent* logged = nameless_at(without, end);
      if ((expected == nullptr) != (logged == nullptr) ||
          (expected != nullptr && expected->keyword != logged->keyword)) {
        ADD_FAILURE() << "\"" << text << "\": with its blank "
                      << (expected ? keyword_text(expected->keyword) : "nothing") << ", without it "
                      << (logged ? keyword_text(logged->keyword) : "nothing");
      }
      told += logged != nullptr ? 1 : 0;
    }
  }
  EXPECT_GT(told, 1000);  // the vocabulary gives many lines that tell one
}

// Without a log the analysis records the same names: the log only listens.
TEST(StatementLog, ARunWithoutLogRecordsTheSame) {
  for (const char* text : {"CALL A CALL B\n", "LABEL X\n", "JUMP \n", "EXECUTE N.PRJ\n"}) {
    SCOPED_TRACE(text);
    SymbolTable with_log_symbols, without_symbols;
    RunCounters with_log_counters, without_counters;
    StatementLog log;
    Analysis with_log{&with_log_symbols, with_log_counters};
    with_log.log = &log;
    Analysis without{&without_symbols, without_counters};
    char line[kLineBufferSize];
    std::strcpy(line, text);
    classify_line(with_log, line, 1);
    std::strcpy(line, text);
    classify_line(without, line, 1);
    EXPECT_EQ(with_log_symbols.symbol_count, without_symbols.symbol_count);
    EXPECT_EQ(with_log_symbols.symbol_space, without_symbols.symbol_space);
    EXPECT_EQ(with_log_counters.procedure_calls, without_counters.procedure_calls);
    EXPECT_EQ(with_log_counters.labels_named, without_counters.labels_named);
  }
}

// A check or tags run fills no table: its log hears of the same names, and nothing is recorded.
TEST(StatementLog, ARunThatFillsNoTableHearsTheSame) {
  for (const char* text : {"CALL A CALL B $V %1\n", "LABEL X\n", "JUMP \n", "EXECUTE N.PRJ\n",
                           "PROCEDURE JUMP X\n", "COMMAND DIR\n"}) {
    SCOPED_TRACE(text);
    SymbolTable symbols;
    RunCounters with_table_counters, without_counters;
    StatementLog with_table_log, without_log;
    Analysis with_table{&symbols, with_table_counters};
    with_table.log = &with_table_log;
    Analysis without{nullptr, without_counters};
    without.log = &without_log;
    char line[kLineBufferSize];
    std::strcpy(line, text);
    classify_line(with_table, line, 1);
    std::strcpy(line, text);
    classify_line(without, line, 1);
    EXPECT_EQ(events_of(without_log), events_of(with_table_log));
    EXPECT_EQ(without_counters.procedure_calls + without_counters.labels_named +
                  without_counters.variables_used + without_counters.parameters_used,
              0);
  }
}

}  // namespace
