// Tests of document edits: the mended line index is the one a fresh scan of the new text gives,
// also where an edit joins or parts a carriage return and a line feed.
#include "server/document_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <random>
#include <string>

namespace {

Document document_of(const std::string& text) {
  Document document;
  document.text = text;
  document.lines = index_lines(text);
  return document;
}

TEST(DocumentText, AnEditMendsTheLineIndex) {
  struct Case {
    const char* text;
    std::size_t begin;
    std::size_t end;
    const char* insert;
    const char* result;
  } cases[] = {
      {"A\nB\nC", 2, 3, "X\nY", "A\nX\nY\nC"},
      {"A\rB", 2, 2, "\n", "A\r\nB"},  // a carriage return and a line feed join
      {"A\r\nB", 2, 3, "", "A\rB"},    // and part
      {"A\r\nB", 1, 2, "", "A\nB"},
      {"A\r\nB", 2, 2, "Q", "A\rQ\nB"},  // a line end between them
      {"A\n\nB", 1, 3, "", "AB"},
      {"", 0, 0, "\r\r\n", "\r\r\n"},
      {"ABC", 0, 3, "", ""},
      {"A\nB", 0, 0, "\n", "\nA\nB"},
      {"A\nB", 3, 3, "\r", "A\nB\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.begin));
    Document document = document_of(c.text);
    replace_text(document, c.begin, c.end, c.insert);
    EXPECT_EQ(document.text, c.result);
    EXPECT_EQ(document.lines.starts, index_lines(c.result).starts);
  }
}

// Many random edits of texts rich in line ends, each compared with a fresh scan.
TEST(DocumentText, RandomEditsKeepTheIndexOfAFreshScan) {
  std::mt19937 random(22);
  const std::string alphabet = "ab\r\n\r\n";
  auto some_text = [&](std::size_t most) {
    std::string text(random() % (most + 1), ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    return text;
  };
  Document document = document_of(some_text(40));
  for (int edit = 0; edit < 3000; ++edit) {
    std::size_t begin = random() % (document.text.size() + 1);
    std::size_t end = begin + random() % (document.text.size() - begin + 1);
    std::string insert = some_text(5);
    std::string expected = document.text;
    expected.replace(begin, end - begin, insert);
    replace_text(document, begin, end, insert);
    ASSERT_EQ(document.text, expected);
    ASSERT_EQ(document.lines.starts, index_lines(expected).starts) << "edit " << edit;
  }
}

TEST(DocumentText, ContentChangesAreRangesInTheAgreedUnits) {
  using nlohmann::json;
  // "😀" is two UTF-16 units and four UTF-8 bytes.
  struct Case {
    PositionEncoding encoding;
    json change;
    const char* result;
  } cases[] = {
      {PositionEncoding::utf16,
       {{"range",
         {{"start", {{"line", 0}, {"character", 3}}}, {"end", {{"line", 0}, {"character", 4}}}}},
        {"text", "Y"}},
       "A\xF0\x9F\x98\x80Y\nB"},
      {PositionEncoding::utf8,
       {{"range",
         {{"start", {{"line", 0}, {"character", 5}}}, {"end", {{"line", 1}, {"character", 0}}}}},
        {"text", ""}},
       "A\xF0\x9F\x98\x80"
       "B"},
      {PositionEncoding::utf16, {{"text", "whole"}}, "whole"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change.dump());
    Document document = document_of("A\xF0\x9F\x98\x80X\nB");
    apply_content_change(document, read_content_changes(json::array({c.change}))[0], c.encoding);
    EXPECT_EQ(document.text, c.result);
    EXPECT_EQ(document.lines.starts, index_lines(c.result).starts);
  }
}

}  // namespace
