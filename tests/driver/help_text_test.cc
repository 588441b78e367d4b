// Tests of the help's table of options: the column of the texts and their wrapping.
#include "driver/help_text.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Texts start two blanks behind the widest spelling, itself indented by two: "--help, /?" has 10
// bytes, so the column is 14. With --x it is 7, which leaves 14 bytes at width 21, just enough for
// three words of four, and 13 at width 20, enough for two.
TEST(HelpText, TableWrapsEachTextBehindTheColumnOfTheWidestSpellings) {
  struct Case {
    const char* what;
    std::vector<HelpOption> options;
    std::size_t width;
    std::string expected;
  } cases[] = {
      {"short texts stay on one line",
       {{"/NL", "no line numbers"}, {"--help, /?", "print this help"}},
       40,
       "  /NL         no line numbers\n"
       "  --help, /?  print this help\n"},
      {"a longer spelling moves every text's column",
       {{"/NL", "no line numbers"}, {"--project FILE", "the project"}},
       40,
       "  /NL             no line numbers\n"
       "  --project FILE  the project\n"},
      {"a text wider than the room breaks at blanks, up to the width exactly",
       {{"--x", "aaaa bbbb cccc dddd eeee"}},
       21,
       "  --x  aaaa bbbb cccc\n"
       "       dddd eeee\n"},
      {"one byte less room breaks one word earlier",
       {{"--x", "aaaa bbbb cccc dddd eeee"}},
       20,
       "  --x  aaaa bbbb\n"
       "       cccc dddd\n"
       "       eeee\n"},
      {"a word wider than the room stands whole on a line of its own",
       {{"--x", "a bbbbbbbbbbbbbbbbbbbb c"}},
       16,
       "  --x  a\n"
       "       bbbbbbbbbbbbbbbbbbbb\n"
       "       c\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(help_table(c.options, c.width), c.expected);
  }
}

// Every option of the table stands in the help, and no line of it fills an 80-column row.
TEST(HelpText, EveryOptionStandsInTheHelpWithinTheWidth) {
  std::string help = help_text();
  for (const HelpOption& option : kHelpOptions) {
    SCOPED_TRACE(option.names);
    // The line feed and the blanks on both sides tie the match to the start of a row and to the
    // whole spelling, so a mention inside a text does not count.
    EXPECT_NE(help.find("\n  " + std::string(option.names) + "  "), std::string::npos) << help;
  }
  std::size_t start = 0;
  while (start < help.size()) {
    std::size_t end = help.find('\n', start);
    // This must end the test: with npos the next start would wrap round to 0 and the loop would
    // never finish.
    ASSERT_NE(end, std::string::npos) << "the help ends with a line feed";
    // The line feed is not counted in the width.
    EXPECT_LE(end - start, kHelpWidth) << help.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
