// The check runs' shared fixture: one project file that gives one of each finding of a
// statement, and the lines the check prints for it.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "support/streams.h"

// One of each finding; its expected lines follow. Line 2 ends in CR LF, line 15 is read in two
// pieces and line 16 in two as well, its second piece a statement of its own, so the report
// counts two lines more below them than an editor does.
inline const std::string kFixture = std::string() +
                                    "LABEL START\n"                 // 1
                                    "JUMP NOWHERE\r\n"              // 2
                                    "   call missing\n"             // 3
                                    "LABEL LOOP\n"                  // 4
                                    "label loop\n"                  // 5
                                    "JUMP LOOP\n"                   // 6
                                    "PROCEDURE TWICE\n"             // 7
                                    "LABEL TWICE\n"                 // 8
                                    "JUMP MIXED\n"                  // 9
                                    "CALL MIXED\n"                  // 10
                                    "JUMP \n"                       // 11
                                    "EXECUTE GONE.PRJ %1\n"         // 12
                                    "TRANSFER here.prj\n"           // 13
                                    "PROCEDURE UNUSED\n"            // 14
                                    + std::string(260, 'A') + "\n"  // 15
                                    + std::string(254, 'C') +
                                    "JUMP SPLIT\n"         // 16
                                    "MESSAGE CALL HOME\n"  // 17: guarded, no call
                                    "JUMP START\n";        // 18
// Named fix.prj, the file is FIX.PRJ: the findings name the file that was opened. Each column is
// that of the name (for line 11, where the name would stand; on line 16, the second piece's name
// counts the first piece's 254 bytes).
inline const std::string kFixtureFindings =
    "FIX.PRJ:2:6: warning: JUMP NOWHERE: no LABEL declares NOWHERE [TSV102]\n"
    "FIX.PRJ:3:9: warning: CALL MISSING: no PROCEDURE declares MISSING [TSV103]\n"
    "FIX.PRJ:5:7: warning: LABEL LOOP: LOOP is already declared on line 4 [TSV104]\n"
    "FIX.PRJ:7:11: note: PROCEDURE TWICE: no CALL calls TWICE [TSV302]\n"
    "FIX.PRJ:8:7: warning: LABEL TWICE: TWICE is already declared as a PROCEDURE on line 7 "
    "[TSV106]\n"
    "FIX.PRJ:8:7: note: LABEL TWICE: no JUMP goes to TWICE [TSV301]\n"
    "FIX.PRJ:9:6: warning: JUMP MIXED: no LABEL declares MIXED [TSV102]\n"
    "FIX.PRJ:10:6: warning: CALL MIXED: no PROCEDURE declares MIXED [TSV103]\n"
    "FIX.PRJ:10:6: warning: CALL MIXED: MIXED is also named by a JUMP, on line 9 [TSV108]\n"
    "FIX.PRJ:11:6: warning: JUMP with no name behind it records nothing [TSV101]\n"
    "FIX.PRJ:12:9: warning: EXECUTE GONE.PRJ: no project file of that name beside this one "
    "[TSV201]\n"
    "FIX.PRJ:14:11: note: PROCEDURE UNUSED: no CALL calls UNUSED [TSV302]\n"
    "FIX.PRJ:16:260: warning: JUMP SPLIT: no LABEL declares SPLIT [TSV102]\n";

// The lines of `text`, without their line feeds.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The lines of `output` that end in the code `code`.
inline std::string lines_with_code(const std::string& output, const std::string& code) {
  std::string kept;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    std::string line = output.substr(start, end - start);
    if (ends_with(line, "[" + code + "]")) kept += line + "\n";
    start = end + 1;
  }
  return kept;
}
