// Whole project files read through the project file's line reader and analysed line by line,
// as a run does: the symbols, kinds, occurrence lines and counters that the table ends with.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/analysis_harness.h"

namespace {

struct Expected {
  const char* name;
  SymbolKind kind;
  std::int64_t declared_at;  // the head cell's line
  std::vector<std::int64_t> lines;
};

void expect_symbols(SymbolTable& table, const std::vector<Expected>& expected) {
  for (const Expected& symbol : expected) {
    SCOPED_TRACE(symbol.name);
    const SymbolNode* node = find_symbol(table, symbol.name);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(static_cast<char>(node->kind), static_cast<char>(symbol.kind));
    ASSERT_FALSE(occurrence_lines(*node).empty());  // line numbers were kept
    EXPECT_EQ(node->declared_line, symbol.declared_at);
    EXPECT_EQ(occurrence_lines(*node), symbol.lines);
  }
  EXPECT_EQ(table.symbol_count, static_cast<std::int64_t>(expected.size()));
}

TEST(AnalysisFile, EveryKindOfStatement) {
  AnalysisRun run;
  run.feed_file(
      "' The menu of the day\r\n"    // 1
      "   call Greet\r\n"            // 2: a call before the declaration
      "LABEL top\r\n"                // 3
      "$Choice = %1\r\n"             // 4
      "MENU Pick $Choice\r\n"        // 5: guarded, no variable
      "JUMP TOP\r\n"                 // 6
      "COMMENT\r\n"                  // 7: goes on after COMMENT, so no comment line
      "PROCEDURE GREET\r\n"          // 8
      "MESSAGE Call HOME $X\r\n"     // 9: guarded
      "EXECUTE NEXT.PRJ %1 %2\r\n"   // 10
      "command copy $choice a:\r\n"  // 11
      "TRANSFER next.prj\r\n"        // 12
      "label\r\n"                    // 13: no word
      "COMMENT");                    // 14: the last line, without a line feed
  EXPECT_EQ(run.counters.lines_read, 14);
  expect_symbols(run.symbols, {
                                  {"GREET", SymbolKind::procedure, 8, {2, 8}},
                                  {"TOP", SymbolKind::label, 3, {3, 6}},
                                  {"$CHOICE", SymbolKind::variable, 0, {4}},
                                  {"%1", SymbolKind::parameter, 0, {4, 10}},
                                  {"%2", SymbolKind::parameter, 0, {10}},
                                  {"NEXT.PRJ", SymbolKind::execute, 0, {10, 12}},
                                  {"COMMAND COPY $CHOICE A:", SymbolKind::dos_command, 0, {11}},
                              });
  EXPECT_EQ(nonzero_counters(run.counters),
            "variables_used=1 variable_refs=1 parameters_used=2 parameter_refs=3 "
            "procedures_named=1 procedure_calls=1 exec_transfers=2 labels_named=1 "
            "label_jumps=1 dos_commands=1");
}

TEST(AnalysisFile, ALineTooLongForOneReadIsAnalysedInPieces) {
  AnalysisRun run;
  // 254 bytes make the first piece; the rest of the line is the next one.
  run.feed_file("CALL " + std::string(260, 'A') + " $V\nJUMP X\n");
  EXPECT_EQ(run.counters.lines_read, 3);
  expect_symbols(run.symbols, {
                                  {std::string(249, 'A').c_str(), SymbolKind::call, 0, {1}},
                                  {"$V", SymbolKind::variable, 0, {2}},
                                  {"X", SymbolKind::jump, 0, {3}},
                              });
}

TEST(AnalysisFile, WithoutLineNumbersTheCountsStay) {
  AnalysisRun run;
  run.symbols.no_line_numbers = true;
  run.feed_file("CALL A CALL A\n$V $V %1\nPROCEDURE A\n");
  EXPECT_EQ(recorded_symbols(run.symbols), "$V:Vx2; %1:%; A:Px3");
  EXPECT_EQ(nonzero_counters(run.counters),
            "variables_used=1 variable_refs=2 parameters_used=1 parameter_refs=1 "
            "procedures_named=1 procedure_calls=2");
}

}  // namespace
