// Tests of reading a message's body: JSON nested past the sane depth is refused before it is
// parsed, and brackets inside strings do not count.
#include "server/message_body.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(MessageBody, CountsTheNestingOutsideStrings) {
  struct Case {
    std::string body;
    std::size_t deepest;
    bool deeper;
  } cases[] = {
      {nested(3), 3, false},          {nested(4), 3, true}, {"[{\"a\":[1]}]", 2, true},
      {"[[],[],[]]", 2, false},        // side by side, not inside one another
      {"[\"[[[[\"]", 1, false},        // brackets in a string
      {"[\"\\\"[[[[\"]", 1, false},    // behind an escaped quote, still in the string
      {"[\"\\\\\",[[[]]]]", 3, true},  // an escaped backslash ends before the quote
      {"]]]]" + nested(2), 2, false},  // stray closings do not buy depth
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(nested_deeper_than(c.body, c.deepest), c.deeper);
  }
}

TEST(MessageBody, RefusesWhatIsNoJsonOrTooDeep) {
  struct Case {
    std::string body;
    const char* problem;
  } cases[] = {
      {"{\"id\":" + nested(kDeepestNesting - 1) + "}", ""},
      {"{\"id\":" + nested(kDeepestNesting) + "}", "a message nested more than 512 deep"},
      {"{\"id\":" + nested(100000) + "}", "a message nested more than 512 deep"},
      {"{\"id\":1", "a message that is not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body.substr(0, 20));
    ParsedBody parsed = parse_body(c.body);
    EXPECT_EQ(parsed.problem, c.problem);
    EXPECT_EQ(parsed.message.is_discarded(), !parsed.problem.empty());
  }
}

}  // namespace
