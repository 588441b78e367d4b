// Tests of the occurrence log that the language server attaches to the analysis: every recording
// of the symbol table, with the column its name begins at in the normalised line.
#include "analysis/occurrence_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "analysis/statement_classifier.h"

namespace {

// Classifies lines with an occurrence log attached and compares what the log holds with the
// expected names, kinds and columns. The log's entries are first turned into plain values that own
// their names, so that whole lists can be compared and printed on failure. One test takes each
// line on its own; the other sends two lines through one log to see names shared between them.
struct Recorded {
  std::string name;
  SymbolKind kind;
  int column;
  bool operator==(const Recorded&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print values when a comparison
// fails.
void PrintTo(const Recorded& recorded, std::ostream* out) {
  *out << recorded.name << " as " << static_cast<char>(recorded.kind) << " at " << recorded.column;
}

std::vector<Recorded> recorded_in(const OccurrenceLog& log) {
  std::vector<Recorded> recorded;
  for (const Occurrence& occurrence : log.occurrences) {
    recorded.push_back(
        {std::string(occurrence_name(log, occurrence)), occurrence.kind, occurrence.column});
  }
  return recorded;
}

TEST(OccurrenceLog, HearsOfEveryRecordingAtItsColumn) {
  using K = SymbolKind;
  // Columns count from 0 after leading white space is dropped: "  label  start" becomes "LABEL
  // START", so START begins at 7.
  struct Case {
    const char* line;
    std::vector<Recorded> recorded;
  } cases[] = {
      {"  label  start\n", {{"START", K::label, 7}}},
      {"LABEL $L1\n", {{"$L1", K::label, 6}, {"$L1", K::variable, 6}}},
      {"CALL A CALL B $V\n", {{"A", K::call, 5}, {"B", K::call, 12}, {"$V", K::variable, 14}}},
      {"X %1 %%2\n", {{"%1", K::parameter, 2}, {"%%", K::parameter, 5}, {"%2", K::parameter, 6}}},
      {"X $A$B $NAME.TXT $\n",
       {{"$A$B", K::variable, 2}, {"$B", K::variable, 4}, {"$NAME", K::variable, 7}}},
      {"run command x\n", {{"RUN COMMAND X", K::dos_command, 0}}},
      {"ASK %1 $NAME\n", {{"%1", K::parameter, 4}}},  // the guard stops the variable
      {"TRANSFER  next.prj\n", {{"NEXT.PRJ", K::execute, 10}}},
      {"' CALL X $Y\n", {}},
      {"JUMP \n", {}},  // nothing behind the keyword records nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    SymbolTable symbols;
    RunCounters counters;
    OccurrenceLog log;
    Analysis analysis{symbols, counters};
    analysis.occurrences = &log;
    char line[kLineBufferSize];
    // classify_line rewrites the line in place, so the literal is copied into a writable buffer
    // first.
    std::strcpy(line, c.line);
    classify_line(analysis, line, 3);
    EXPECT_EQ(recorded_in(log), c.recorded);
    for (const Occurrence& occurrence : log.occurrences) EXPECT_EQ(occurrence.line, 3);
  }
}

// A name recorded many times is kept once.
TEST(OccurrenceLog, KeepsEachNameOnce) {
  SymbolTable symbols;
  RunCounters counters;
  OccurrenceLog log;
  Analysis analysis{symbols, counters};
  analysis.occurrences = &log;
  for (const char* text : {"$A $A $B\n", "JUMP $A\n"}) {
    char line[kLineBufferSize];
    std::strcpy(line, text);
    classify_line(analysis, line, 1);
  }
  // The first line records $A, $A and $B; "JUMP $A" records $A as a jump and again as a variable,
  // which makes 5. The assertion also guards the indexing below.
  ASSERT_EQ(log.occurrences.size(), 5u);
  EXPECT_EQ(log.names.size(), 2u);
  // The first $A and the variable recorded on the JUMP line refer to the same stored name, across
  // lines and kinds.
  EXPECT_EQ(log.occurrences[0].name, log.occurrences[4].name);
}

}  // namespace
