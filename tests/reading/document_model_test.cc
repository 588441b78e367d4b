// Tests of a document's analysis: every recorded name is placed on its bytes in the document,
// whatever the line reader dropped or cut (leading white space, carriage returns, the 254-byte
// pieces, a Ctrl-Z), and the statement log's lines are the editor's.
#include "reading/document_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::shared_ptr<const DocumentModel> analysed(const std::string& text) {
  return analyse_document(text, index_lines(text), "TEST.PRJ", {});
}

// Each recording, in the order the analysis made them, as NAME@TEXT-AT-ITS-SPAN.
std::vector<std::string> placed(const std::string& text) {
  std::shared_ptr<const DocumentModel> model = analysed(text);
  std::vector<std::string> seen;
  const StatementLog& log = model->checked.log;
  for (std::size_t i = 0; i < log.events.size(); ++i) {
    if (!log.events[i].named) continue;
    const Span& span = model->spans[i];
    seen.push_back(std::string(event_name(log, log.events[i])) + "@" +
                   text.substr(span.begin, span.end - span.begin));
  }
  return seen;
}

TEST(DocumentModel, PlacesEveryNameOnItsBytes) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> seen;
  } cases[] = {
      {"leading white space", "  \tjump  top\n", {"TOP@top"}},
      {"carriage returns", "LABEL A\r\nCALL B\r\n", {"A@A", "B@B"}},
      {"a carriage return inside a name", "LABEL A\rB\n", {"AB@A\rB"}},
      {"a carriage return before the name", "\r\rCALL\r X $V\n", {"X@X", "$V@$V"}},
      {"variables and parameters", "x $a$b %1 $c.txt\n", {"%1@%1", "$A$B@$a$b", "$B@$b", "$C@$c"}},
      {"a DOS command less its line feed", "  command dir\n", {"COMMAND DIR@command dir"}},
      {"a Ctrl-Z ends the data", "JUMP A\n\x1aJUMP B\n", {"A@A"}},
      {"a zero byte ends the line's text",
       std::string("JUMP A\0 JUMP B\nJUMP C", 21),
       {"A@A", "C@C"}},
      {"remarks record nothing", "' JUMP A\nCOMMENT\nJUMP B", {"B@B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(placed(c.text), c.seen);
  }
}

// A line of more than 254 bytes is read in pieces, each analysed as a line of its own.
TEST(DocumentModel, PlacesNamesInTheLaterPiecesOfALongLine) {
  std::string text = std::string(250, ' ') + "X Y JUMP AB\n";  // JUMP begins the second piece
  EXPECT_EQ(placed(text), (std::vector<std::string>{"AB@AB"}));
  std::string with_returns = "CALL A" + std::string(300, '\r') + std::string(250, ' ') + "CALL B\n";
  EXPECT_EQ(placed(with_returns), (std::vector<std::string>{"A@A", "B@B"}));
}

// The log counts lines by line feeds, as a check does; an editor also ends a line at a lone
// carriage return.
TEST(DocumentModel, PlacesTheLogsLinesOnTheEditorsLines) {
  // Line 2 is cut into two pieces; a lone carriage return starts editor line 4 within line 3.
  std::string text = "LABEL A\n" + std::string(260, ' ') + "\nJUMP B\rJUMP C\nLABEL A\n";
  std::shared_ptr<const DocumentModel> model = analysed(text);
  LineIndex lines = index_lines(text);
  std::vector<std::int64_t> log_lines;
  std::vector<std::int64_t> editor_lines;
  const auto& events = model->checked.log.events;
  for (std::size_t i = 0; i < events.size(); ++i) {
    log_lines.push_back(events[i].line);
    editor_lines.push_back(line_of_offset(lines, model->spans[i].begin));
  }
  // JUMP C is no event: the piece JUMP BJUMP C jumps to BJUMP.
  EXPECT_EQ(log_lines, (std::vector<std::int64_t>{1, 3, 4}));
  EXPECT_EQ(editor_lines, (std::vector<std::int64_t>{0, 2, 4}));
}

TEST(DocumentModel, KnowsTheRemarkLines) {
  std::shared_ptr<const DocumentModel> model = analysed("' one\n  ' two\nX\n'three\nCOMMENT");
  EXPECT_EQ(model->comment_lines, (std::vector<std::int64_t>{0, 1, 3, 4}));
}

TEST(DocumentModel, FindsTheInnermostNameAtAnOffset) {
  std::string text = "X $A$B\nCOMMAND COPY %1\n";
  std::shared_ptr<const DocumentModel> model = analysed(text);
  struct Case {
    std::size_t offset;
    const char* name;  // null for none
  } cases[] = {
      {0, nullptr},           {2, "$A$B"}, {3, "$A$B"}, {4, "$B"}, {6, "$B"},  // just behind it
      {7, "COMMAND COPY %1"}, {20, "%1"},  {21, "%1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::int64_t at = event_at(*model, c.offset);
    if (c.name == nullptr) {
      EXPECT_EQ(at, -1);
      continue;
    }
    ASSERT_GE(at, 0);
    EXPECT_EQ(model->names[model->event_names[at]].text, c.name);
  }
}

TEST(DocumentModel, StopsWhenAsked) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "JUMP A\n";
  int asked = 0;
  EXPECT_EQ(analyse_document(text, index_lines(text), "T.PRJ", [&] { return ++asked == 2; }),
            nullptr);
  EXPECT_EQ(asked, 2);
}

}  // namespace
