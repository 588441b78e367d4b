// Tests of the line marks: where each keyword and guard keyword of a line begins, as the
// pass that normalises the line finds them, and the look-ups over them.
#include "analysis/line_marks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "analysis/statement_classifier.h"
#include "analysis/text_search.h"

namespace {

using namespace std::string_literals;  // for lines with an embedded zero byte

constexpr const char* kMarkNames[kMarkKinds] = {"jump",     "call",    "execute",
                                                "transfer", "command", "guard"};

// Every mark as "KIND AT", in the order of the kinds and then of the bytes, "; " between them.
std::string describe(const LineMarks& marks) {
  std::string text;
  for (int kind = 0; kind < kMarkKinds; ++kind) {
    for (int at = next_mark(marks, static_cast<Mark>(kind), 0); at != kNoMark;
         at = next_mark(marks, static_cast<Mark>(kind), at + 1)) {
      if (!text.empty()) text += "; ";
      text += std::string(kMarkNames[kind]) + " " + std::to_string(at);
    }
  }
  return text;
}

std::string marks_after_normalising(const std::string& input, LineMarks& marks) {
  char line[kLineBufferSize + 8] = {};
  std::memcpy(line, input.data(), std::min(input.size(), sizeof line - 1));
  normalise_and_mark(line, marks);
  return line;
}

TEST(LineMarks, WhereEachMarkBegins) {
  struct Row {
    std::string line;
    const char* marks;
  } rows[] = {
      {"", ""},
      {"XCALL Y\n", "call 1"},  // glued to what stands before: the classifier judges that
      {"CALL", ""},             // no blank: the keyword would run past the end
      {"CALL\n", ""},
      {"X CALL A CALL B\n", "call 2; call 9"},
      {"  call x\n", "call 0"},  // at the normalised text's bytes, in capitals
      {"JUMP JUMP X\n", "jump 0; jump 5"},
      {"EXECUTE X\n", "execute 0"},  // eight bytes, the whole of the word of recent bytes
      {"XEXECUTE X\n", "execute 1"},
      {"TRANSFER X\n", "transfer 0"},  // nine bytes, one more than the word
      {"RANSFER X\n", ""},
      {"XTRANSFER X\n", "transfer 1"},
      {"COMMAND", "command 0"},  // COMMAND needs no blank
      {"RUNCOMMANDX\n", "command 3"},
      {"COMMAND X\n", "command 0; guard 0"},  // and with one it is also a guard
      {"COMMANDCOMMAND \n", "command 0; command 7; guard 7"},
      {"MENU X\n", "guard 0"},
      {"MENU\n", ""},  // the trailing blank belongs to the keyword
      {"MENUS X\n", ""},
      {"MASK X\n", "guard 1"},  // ASK within another word
      {"ASK MESSAGE INPUT WAIT BEEP \n", "guard 0; guard 4; guard 12; guard 18; guard 23"},
      {"MESSAGE CALL X\n", "call 8; guard 0"},
      {"' CALL X MENU Y\n", ""},  // a remark is given no marks
      {"   'CALL X\n", ""},
      {"X 'CALL Y\n", "call 3"},                       // an apostrophe elsewhere is a plain byte
      {std::string(12, 'X') + "CALL X\n", "call 12"},  // the blank begins the second block
      {std::string(10, 'X') + "COMMAND X\n", "command 10; guard 10"},  // ND across the blocks
      {"  " + std::string(10, 'X') + "CALL X\n", "call 10"},  // the same, moved to the front
      {"CALL\tX\n", ""},  // a tab is not the blank a keyword ends in
      {"A\xA0"
       "CALL X\n",
       "call 2"},         // a high byte is a plain byte within the text
      {"CALL\0 X"s, ""},  // a zero byte ends the text
      {std::string(60, 'X') + "CALL TRANSFER Y $V\n", "call 60; transfer 65"},
      {std::string(126, 'X') + " MENU %1 JUMP Y\n", "jump 135; guard 127"},
      {std::string(240, 'X') + " EXECUTE $Z", "execute 241"},  // the last block, from a copy
      {"  " + std::string(235, 'X') + " CALL Y", "call 236"},  // moved, the last from a copy
      {std::string(246, 'X') + " CALL YYYYYY", "call 247"},    // cut at 254 bytes, still whole
      {std::string(249, 'X') + " CALL Y", ""},  // CALL's blank is the 255th byte, cut off
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    LineMarks marks;
    std::string normalised = marks_after_normalising(row.line, marks);
    EXPECT_EQ(marks.length, static_cast<int>(normalised.size()));
    EXPECT_EQ(describe(marks), row.marks);
  }
}

TEST(LineMarks, LookUpsFromAPlace) {
  LineMarks marks;
  marks_after_normalising(std::string(62, 'X') + " MENU " + std::string(70, 'Y') + " MENU Z\n",
                          marks);
  struct Row {
    int from;
    int limit;
    int next;
    bool between;
  } rows[] = {
      {0, 63, 63, false},                            // the limit itself is not below it
      {0, 64, 63, true},     {63, 64, 63, true},     // from the mark itself
      {64, 200, 139, true},                          // the next one, two words on
      {64, 139, 139, false}, {140, 200, -1, false},  // none left
      {145, 146, -1, false},                         // from the last byte
      {146, 300, -1, false},                         // from the end
      {200, 300, -1, false},                         // from beyond the end
      {63, 63, 63, false},                           // an empty range
      {100, 50, 139, false},                         // a limit before the start
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.from) + " to " + std::to_string(row.limit));
    EXPECT_EQ(next_mark(marks, Mark::guard, row.from), row.next);
    EXPECT_EQ(marked_between(marks, Mark::guard, row.from, row.limit), row.between);
  }
}

// Every place at which `text` begins in `line`, by the plain definition.
std::string places_by_definition(const std::string& line, const std::string& text) {
  std::string places;
  for (std::size_t at = line.find(text); at != std::string::npos; at = line.find(text, at + 1)) {
    places += std::to_string(at) + " ";
  }
  return places;
}

std::string places_marked(const LineMarks& marks, Mark kind) {
  std::string places;
  for (int at = next_mark(marks, kind, 0); at != kNoMark; at = next_mark(marks, kind, at + 1)) {
    places += std::to_string(at) + " ";
  }
  return places;
}

// The marks are found at blanks and at a few letters behind a word of the last eight bytes; on
// lines made of keyword fragments they must give exactly what a search for each text gives.
TEST(LineMarks, AgreeWithTheirDefinitionsOnRandomTexts) {
  const char* fragments[] = {"MENU",      "MENU ",
                             "ASK ",      "MASK ",
                             "MESSAGE ",  "INPUT ",
                             "WAIT",      "BEEP ",
                             "COMMAND",   "COMMAND ",
                             " ",         "M",
                             "E",         "CALL ",
                             "CAL",       "L ",
                             "JUMP ",     "EXECUTE ",
                             "TRANSFER ", "RANSFER ",
                             "T",         "%",
                             "$",         "\xA0",
                             "\t",        "XXXXXXXXXXXXXXXXXXXX"};
  struct Kind {
    Mark mark;
    const char* text;
  } kinds[] = {
      {Mark::jump, "JUMP "},         {Mark::call, "CALL "},      {Mark::execute, "EXECUTE "},
      {Mark::transfer, "TRANSFER "}, {Mark::command, "COMMAND"},
  };
  std::mt19937 random(2027);
  for (int round = 0; round < 4000; ++round) {
    std::string line = "";
    int pieces = static_cast<int>(random() % 30);
    for (int i = 0; i < pieces && line.size() < 254; ++i) {
      line += fragments[random() % std::size(fragments)];
    }
    if (line.size() > 254) line.resize(254);
    while (!line.empty() && (line[0] == ' ' || line[0] == '\t' || line[0] == '\xA0')) {
      line.erase(0, 1);
    }
    SCOPED_TRACE("\"" + line + "\"");
    LineMarks marks;
    ASSERT_EQ(marks_after_normalising(line, marks), line);
    for (const Kind& kind : kinds) {
      EXPECT_EQ(places_marked(marks, kind.mark), places_by_definition(line, kind.text))
          << kind.text;
    }
    std::string guards;
    for (std::size_t at = 0; at < line.size(); ++at) {
      for (const char* keyword : kGuardKeywords) {
        if (line.compare(at, std::strlen(keyword), keyword) == 0) {
          guards += std::to_string(at) + " ";
          break;
        }
      }
    }
    EXPECT_EQ(places_marked(marks, Mark::guard), guards);
    int limit = static_cast<int>(random() % (line.size() + 3)) - 1;
    EXPECT_EQ(marked_between(marks, Mark::guard, 0, limit),
              is_guarded(line.c_str(), limit) == kGuarded)
        << "limit " << limit;
  }
}

}  // namespace
