// Tests of the parameter and variable scan: which "%" parameters and "$" variables a normalised
// line records from a scan position on, and how the reference counters move.
#include "analysis/parameter_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/analysis_harness.h"

namespace {

TEST(ParameterScan, ScanParametersAndVariables) {
  struct Row {
    const char* line;
    int scan_position;
    const char* symbols;
    const char* counters;
  } rows[] = {
      {"NOTHING HERE\n", 0, "", ""},
      // Parameters: "%" and the byte after it, whatever it is.
      {"X %1 %2\n", 0, "%1:%; %2:%", "parameters_used=2 parameter_refs=2"},
      {"X %1 %1\n", 0, "%1:%x2", "parameters_used=1 parameter_refs=2"},
      {"X %%1\n", 0, "%%:%; %1:%", "parameters_used=2 parameter_refs=2"},
      {"%%%", 0, "%:%; %%:%x2", "parameters_used=2 parameter_refs=3"},
      {"X %\n", 0, "%\\n:%", "parameters_used=1 parameter_refs=1"},  // the line feed
      {"X %", 0, "%:%", "parameters_used=1 parameter_refs=1"},       // the file's end
      {"X % Y\n", 0, "% :%", "parameters_used=1 parameter_refs=1"},
      {"X %\xE9\n", 0, "%\\xE9:%", "parameters_used=1 parameter_refs=1"},
      {"%1 X %2\n", 3, "%2:%", "parameters_used=1 parameter_refs=1"},  // nothing before the start
      // Variables: the "$" word, cut at the first byte outside 0-9, A-Z, "_", "%" and "$".
      {"$A$B\n", 0, "$A$B:V; $B:V", "variables_used=2 variable_refs=2"},
      {"X$Y\n", 0, "$Y:V", "variables_used=1 variable_refs=1"},
      {"$NAME.TXT\n", 0, "$NAME:V", "variables_used=1 variable_refs=1"},
      {"$A_1%2\n", 0, "$A_1%2:V; %2:%",
       "variables_used=1 variable_refs=1 parameters_used=1 parameter_refs=1"},
      {"X $\n", 0, "", "variable_refs=1"},  // the "$" alone names nothing
      {"X $", 0, "", "variable_refs=1"},
      {"X $-\n", 0, "$:V", "variables_used=1 variable_refs=1"},  // the length is judged uncut
      {"$.\n", 0, "$:V", "variables_used=1 variable_refs=1"},
      {"$(A)\n", 0, "$:V", "variables_used=1 variable_refs=1"},
      {"$A\xE9"
       "B\n",
       0, "$A:V", "variables_used=1 variable_refs=1"},  // a high byte ends it
      {"$A\tB\n", 0, "$A:V", "variables_used=1 variable_refs=1"},
      {"$A %1 $A\n", 0, "$A:Vx2; %1:%",
       "variables_used=1 variable_refs=2 parameters_used=1 parameter_refs=1"},
      {"X %$", 0, "%$:%", "variable_refs=1 parameters_used=1 parameter_refs=1"},
      {"$A CALL $B\n", 8, "$B:V", "variables_used=1 variable_refs=1"},
      // The guard: once, against the first "$" of the scanned text.
      {"ASK %1 $NAME\n", 0, "%1:%", "parameters_used=1 parameter_refs=1"},
      {"MENU $A\n", 0, "", ""},
      {"X MENU $A $B\n", 0, "", ""},
      {"$A MENU $B\n", 0, "$A:V; $B:V", "variables_used=2 variable_refs=2"},
      {"COMMAND COPY $F %1\n", 0, "%1:%", "parameters_used=1 parameter_refs=1"},
      {"RUNCOMMAND X %1 $V\n", 0, "%1:%", "parameters_used=1 parameter_refs=1"},
      {"MENU $A\n", 5, "$A:V", "variables_used=1 variable_refs=1"},  // the guard lies before
      {"MENUS $A\n", 0, "$A:V", "variables_used=1 variable_refs=1"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.line) + " from " + std::to_string(row.scan_position));
    AnalysisRun run;
    scan_parameters_and_variables(run.analysis, row.line, marks_of(row.line), row.scan_position, 7);
    EXPECT_EQ(recorded_symbols(run.symbols), row.symbols);
    EXPECT_EQ(nonzero_counters(run.counters), row.counters);
  }
}

// A variable or parameter first met as another kind is a repeat: its node keeps its kind and the
// "used" counter does not move, while the reference counter does.
TEST(ParameterScan, RepeatOfANameOfAnotherKind) {
  AnalysisRun run;
  run.feed_line("LABEL $L1\n");
  run.feed_line("X $L1 %1\n");
  run.feed_line("CALL %1\n");
  const SymbolNode* label = find_symbol(run.symbols, "$L1");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->kind, SymbolKind::label);
  EXPECT_EQ(occurrence_lines(*label), (std::vector<std::int64_t>{1, 1, 2}));
  const SymbolNode* parameter = find_symbol(run.symbols, "%1");
  ASSERT_NE(parameter, nullptr);
  EXPECT_EQ(parameter->kind, SymbolKind::parameter);
  EXPECT_EQ(occurrence_lines(*parameter), (std::vector<std::int64_t>{2, 3, 3}));
  EXPECT_EQ(nonzero_counters(run.counters),
            "variable_refs=2 parameters_used=1 parameter_refs=2 procedure_calls=1 labels_named=1");
}

}  // namespace
