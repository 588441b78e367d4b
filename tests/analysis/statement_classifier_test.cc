// Tests of the statement classifier: normalisation, comment lines, the order of the keyword
// branches, the guard and blank-before rules, and where each branch hands the line over.
#include "analysis/statement_classifier.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis_harness.h"

namespace {

using namespace std::string_literals;  // for lines with an embedded zero byte

TEST(StatementClassifier, NormaliseLine) {
  struct Row {
    std::string input;
    const char* expected;
  } rows[] = {
      {"   label start\n", "LABEL START\n"},
      {"\t\xA0\x89x y\n", "X Y\n"},  // tab, byte 160 and byte 137 lead
      {" \t \n", ""},                // white space alone, line feed included
      {"", ""},
      {"az`{@[\n", "AZ`{@[\n"},                    // only a to z change
      {"\xE9t\xE9 \xC0x\n", "\xE9T\xE9 \xC0X\n"},  // bytes above 127 stay
      {"\x8E x\n", "\x8E X\n"},                    // byte 142 is no white space
      {"  a\tb \n", "A\tB \n"},                    // inner and trailing white space stays
      {"  ab\0cd"s, "AB"},                         // a zero byte ends the text
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.input);
    char line[kLineBufferSize] = {};
    std::memcpy(line, row.input.data(), row.input.size());
    LineMarks marks;
    normalise_and_mark(line, marks);
    EXPECT_STREQ(line, row.expected);
  }
}

TEST(StatementClassifier, NormaliseLineCutsATextLongerThanTheBuffer) {
  char line[300];
  std::memset(line, 'a', sizeof line);
  line[299] = '\0';
  LineMarks marks;
  normalise_and_mark(line, marks);
  EXPECT_EQ(std::string(line), std::string(254, 'A'));
}

// Lines as typed, each classified in a fresh run; what the table holds afterwards.
TEST(StatementClassifier, ClassifyLine) {
  struct Row {
    std::string line;
    const char* symbols;
    const char* counters;
  } rows[] = {
      // Normalisation and comments.
      {"   label start\n", "START:L", "labels_named=1"},
      {"execute menu2\n", "MENU2:E", "exec_transfers=1"},
      {"\xA0\tCALL X\n", "X:C", "procedure_calls=1"},
      {"COMMENT", "", ""},  // the last line of a file without a final line feed
      {"  comment", "", ""},
      {"COMMENT $A %1\n", "$A:V; %1:%",
       "variables_used=1 variable_refs=1 parameters_used=1 parameter_refs=1"},
      {"COMMENT CALL X\n", "X:C", "procedure_calls=1"},
      {"'CALL X $A %1\n", "", ""},
      {"  ' LABEL X\n", "", ""},
      {"", "", ""},
      {" \t \n", "", ""},
      // LABEL and PROCEDURE stand at the start; the byte behind them is skipped unseen.
      {"LABELS ARE FUN\n", "ARE:L", "labels_named=1"},
      {"LABEL JUMP X\n", "JUMP:L", "labels_named=1"},
      {"LABEL $L1\n", "$L1:Lx2", "variable_refs=1 labels_named=1"},  // a repeat as 'V'
      {"LABEL %1\n", "%1:Lx2", "parameter_refs=1 labels_named=1"},
      {"X LABEL Y\n", "", ""},
      {"PROCEDURE MAIN %1\n", "%1:%; MAIN:P",
       "parameters_used=1 parameter_refs=1 procedures_named=1"},
      {"PROCEDUREXMAIN\n", "MAIN:P", "procedures_named=1"},
      // JUMP comes before PROCEDURE; only its first match counts; the byte before is not seen.
      {"PROCEDURE JUMP X\n", "X:J", "label_jumps=1"},
      {"XJUMP Y\n", "Y:J", "label_jumps=1"},
      {"JUMP A JUMP B\n", "A:J", "label_jumps=1"},
      {"JUMP A $V\n", "$V:V; A:J", "variables_used=1 variable_refs=1 label_jumps=1"},
      {"$V JUMP A\n", "A:J", "label_jumps=1"},
      {"JUMP  %1\n", "%1:Jx2", "parameter_refs=1 label_jumps=1"},  // scanned from behind JUMP
      {"WAIT JUMP X %1\n", "", ""},                                // guarded: not scanned either
      // CALL, EXECUTE and TRANSFER: every match in turn, behind a blank or right behind the last.
      {"CALL A CALL B\n", "A:C; B:C", "procedure_calls=2"},
      {"CALL CALL X\n", "CALL:C; X:C", "procedure_calls=2"},
      {"X CALL Y\n", "Y:C", "procedure_calls=1"},
      {"CALL A XCALL B\n", "A:C", "procedure_calls=1"},
      {"XCALL A\n", "", ""},
      {"XCALL A %1\n", "%1:%", "parameters_used=1 parameter_refs=1"},  // scanned from 0
      {"X\tCALL Y\n", "", ""},  // only a blank satisfies the blank-before rule
      {"CALL\tY\n", "", ""},    // no "CALL " at all
      {"CALL A,CALL B\n", "A,CALL:C", "procedure_calls=1"},
      {"CALL A EXECUTE B\n", "A:C", "procedure_calls=1"},
      {"CALL A COMMAND B\n", "A:C", "procedure_calls=1"},
      {"$A CALL B\n", "B:C", "procedure_calls=1"},
      {"CALL  $A\n", "$A:Cx2", "variable_refs=1 procedure_calls=1"},  // scanned from behind CALL
      {"CALL B $A\n", "$A:V; B:C", "variables_used=1 variable_refs=1 procedure_calls=1"},
      {"MESSAGE PLEASE CALL HOME\n", "", ""},
      {"MESSAGE CALL HOME %1\n", "", ""},                         // guarded: not scanned
      {"MENUS CALL X\n", "X:C", "procedure_calls=1"},             // MENUS is no guard
      {"CALL X MENU CALL Y\n", "X:C; Y:C", "procedure_calls=2"},  // later matches: no guard test
      {"MENU CALL X CALL Y\n", "", ""},
      {"EXECUTE A EXECUTE B\n", "A:E; B:E", "exec_transfers=2"},
      {"EXECUTE NEXT.PRJ\n", "NEXT.PRJ:E", "exec_transfers=1"},
      {"TRANSFER NEXT.PRJ\n", "NEXT.PRJ:E", "exec_transfers=1"},
      {"TRANSFER A TRANSFER B\n", "A:E; B:E", "exec_transfers=2"},
      {"EXECUTE A TRANSFER B\n", "A:E", "exec_transfers=1"},
      {"ASK EXECUTE X\n", "", ""},
      {"BEEP TRANSFER X\n", "", ""},
      {"XTRANSFER A %1\n", "%1:%", "parameters_used=1 parameter_refs=1"},
      // COMMAND: the whole line less its last byte.
      {"COMMAND DIR /W\n", "COMMAND DIR /W:D", "dos_commands=1"},
      {"RUN COMMAND X\n", "RUN COMMAND X:D", "dos_commands=1"},
      {"COMMANDS X\n", "COMMANDS X:D", "dos_commands=1"},
      {"COMMAND DIR", "COMMAND DI:D", "dos_commands=1"},  // no final line feed
      {"COMMAND\n", "COMMAND:D", "dos_commands=1"},
      {"COMMAND COPY $F %1\n", "%1:%; COMMAND COPY $F %1:D",
       "parameters_used=1 parameter_refs=1 dos_commands=1"},
      {"RUNCOMMAND.BAT %1 $F\n", "$F:V; %1:%",
       "variables_used=1 variable_refs=1 parameters_used=1 parameter_refs=1"},
      {"RUNCOMMAND X %1 $V\n", "%1:%", "parameters_used=1 parameter_refs=1"},
      {"RUN\tCOMMAND X\n", "", ""},
      {"ASK COMMAND\n", "", ""},
      {"ASK COMMAND %1\n", "", ""},  // guarded: not scanned
      // A keyword with no word behind it records nothing; the rest of the branch goes on.
      {"LABEL\n", "", ""},
      {"LABEL", "", ""},
      {"JUMP \n", "", ""},
      {"PROCEDURE\n", "", ""},
      {"PROCEDURE \t\n", "", ""},
      {"CALL \n", "", ""},
      {"CALL A CALL \n", "A:C", "procedure_calls=1"},
      {"EXECUTE  \n", "", ""},
      {"TRANSFER \n", "", ""},
      // Bytes above 127 and zero bytes.
      {"call \xE9t\xE9\n", "\\xE9T\\xE9:C", "procedure_calls=1"},
      {"CALL A\0CALL B\n"s, "A:C", "procedure_calls=1"},
      {"COMMAND DIR\0X\n"s, "COMMAND DI:D", "dos_commands=1"},
      {"\0CALL A\n"s, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    AnalysisRun run;
    run.feed_line(row.line);
    EXPECT_EQ(recorded_symbols(run.symbols), row.symbols);
    EXPECT_EQ(nonzero_counters(run.counters), row.counters);
  }
}

// Normalised lines; where the parameter and variable scan starts, or -1 when the line ends
// without a scan.
TEST(StatementClassifier, ScanPositionHandedOver) {
  struct Row {
    const char* line;
    int scan_position;
  } rows[] = {
      {"LABEL X\n", 6},
      {"LABELX\n", 6},  // the byte after LABEL is skipped whatever it is
      {"LABEL\n", 6},
      {"LABEL", 5},  // the end of a shorter line
      {"PROCEDURE X\n", 10},
      {"PROCEDURE\n", 10},
      {"PROCEDURE", 9},
      {"JUMP A JUMP B\n", 5},  // behind the first JUMP
      {"XJUMP Y\n", 6},
      {"CALL A CALL B\n", 12},  // behind the last match recorded
      {"CALL X MENU CALL Y\n", 17},
      {"CALL A XCALL B\n", 5},  // the second match is refused
      {"XCALL A\n", 0},         // the first match is refused
      {"X CALL Y\n", 7},
      {"CALL \n", 5},  // no word, but the position moves all the same
      {"EXECUTE A\n", 8},
      {"TRANSFER A\n", 9},
      {"CALL A TRANSFER B\n", 5},  // TRANSFER is never looked at on a CALL line
      {"COMMAND X\n", 0},
      {"RUNCOMMAND X\n", 0},
      {"NOTHING HERE\n", 0},
      {"", 0},
      {"MENU JUMP X\n", -1},  // guarded lines are not scanned
      {"ASK CALL X\n", -1},
      {"MESSAGE EXECUTE X\n", -1},
      {"BEEP TRANSFER X\n", -1},
      {"INPUT COMMAND X\n", -1},
      {"MENU LABEL X\n", 0},  // LABEL must start the line, and MENU guards no scan
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    AnalysisRun run;
    std::optional<int> scan_position =
        classify_statement(run.analysis, row.line, marks_of(row.line), 1);
    EXPECT_EQ(scan_position.value_or(-1), row.scan_position);
  }
}

// An earlier name in the name buffer is never recorded again by a keyword with nothing behind it.
TEST(StatementClassifier, KeywordWithoutWordRecordsNoEarlierName) {
  AnalysisRun run;
  const char* lines[] = {"CALL A\n",      "LABEL\n", "JUMP \n", "PROCEDURE\n", "EXECUTE \n",
                         "TRANSFER \t\n", "CALL \n", "X $B\n",  "LABEL \xA0\n"};
  for (const char* line : lines) run.feed_line(line);
  EXPECT_EQ(recorded_symbols(run.symbols), "$B:V; A:C");
  EXPECT_EQ(nonzero_counters(run.counters), "variables_used=1 variable_refs=1 procedure_calls=1");
}

// The classifier records with the line number it is given, on every recording of the line.
TEST(StatementClassifier, RecordsTheLineNumberGiven) {
  AnalysisRun run;
  char line[kLineBufferSize] = "CALL A CALL A %1 $V\n";
  classify_line(run.analysis, line, 42);
  const SymbolNode* call = find_symbol(run.symbols, "A");
  ASSERT_NE(call, nullptr);
  EXPECT_EQ(occurrence_lines(*call), (std::vector<std::int64_t>{42, 42}));
  const SymbolNode* parameter = find_symbol(run.symbols, "%1");
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(occurrence_lines(*parameter), (std::vector<std::int64_t>{42}));
  const SymbolNode* variable = find_symbol(run.symbols, "$V");
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(occurrence_lines(*variable), (std::vector<std::int64_t>{42}));
}

// A word as long as a line can hold fills the name buffer exactly.
TEST(StatementClassifier, LongestNamesFitTheNameBuffer) {
  struct Row {
    std::string line;
    std::string name;
  } rows[] = {
      {"CALL " + std::string(249, 'N'), std::string(249, 'N')},
      {"$" + std::string(253, 'V'), "$" + std::string(253, 'V')},
      {"COMMAND " + std::string(246, 'D'), "COMMAND " + std::string(245, 'D')},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line.size());
    ASSERT_EQ(row.line.size(), 254u);
    AnalysisRun run;
    run.feed_line(row.line);
    EXPECT_NE(find_symbol(run.symbols, row.name), nullptr);
    EXPECT_EQ(run.symbols.symbol_count, 1);
  }
}

}  // namespace
