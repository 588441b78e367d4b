// Tests of a document's analysis: every recorded name is placed on its bytes in the document,
// whatever the line reader dropped or cut (leading white space, carriage returns, the 254-byte
// pieces, a Ctrl-Z), and the statement log's lines are the editor's.
#include "server/document_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::shared_ptr<const DocumentModel> analysed(const std::string& text) {
  return analyse_document(text, index_lines(text), {});
}

// Each recording as NAME@TEXT-AT-ITS-PLACE.
std::vector<std::string> placed(const std::string& text) {
  std::shared_ptr<const DocumentModel> model = analysed(text);
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < model->places.size(); ++i) {
    const Place& place = model->places[i];
    seen.push_back(std::string(occurrence_name(model->log, model->log.occurrences[i])) + "@" +
                   text.substr(place.begin, place.end - place.begin));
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

TEST(DocumentModel, TheStatementLogCountsTheEditorsLines) {
  // Line 2 is cut into two pieces; a lone carriage return starts line 4 within the third piece.
  std::string text = "LABEL A\n" + std::string(260, ' ') + "\nJUMP B\rJUMP C\nLABEL A\n";
  std::shared_ptr<const DocumentModel> model = analysed(text);
  std::vector<std::int64_t> lines;
  for (const StatementEvent& event : model->checked.log.events) lines.push_back(event.line);
  // JUMP C is no event: the piece JUMP BJUMP C jumps to BJUMP.
  EXPECT_EQ(lines, (std::vector<std::int64_t>{1, 3, 5}));
  EXPECT_EQ(model->pieces.size(), 5u);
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
    std::int64_t at = occurrence_at(*model, c.offset);
    if (c.name == nullptr) {
      EXPECT_EQ(at, -1);
      continue;
    }
    ASSERT_GE(at, 0);
    EXPECT_EQ(occurrence_name(model->log, model->log.occurrences[at]), c.name);
  }
}

TEST(DocumentModel, StopsWhenAsked) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += "JUMP A\n";
  int asked = 0;
  EXPECT_EQ(analyse_document(text, index_lines(text), [&] { return ++asked == 2; }), nullptr);
  EXPECT_EQ(asked, 2);
}

}  // namespace
