// Tests of the Windows argument expansion: the command line split as the C runtime splits it,
// with the wildcards outside quotes marked, and the patterns replaced by their matches.
#include "platform/program_arguments_win32.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace {

// Each argument as its text, marked when it has an unquoted wildcard.
std::vector<std::string> marked(const std::vector<CommandLineArgument>& arguments) {
  std::vector<std::string> texts;
  for (const CommandLineArgument& argument : arguments) {
    texts.push_back(argument.text + (argument.unquoted_wildcard ? " (pattern)" : ""));
  }
  return texts;
}

TEST(WindowsCommandLine, SplitsAsTheCRuntimeAndMarksUnquotedWildcards) {
  struct Case {
    std::string line;
    std::vector<std::string> expected;
  } cases[] = {
      {"tessavor", {"tessavor"}},
      {"tessavor  a\tb  ", {"tessavor", "a", "b"}},
      {"\"C:\\Program Files\\tessavor.exe\" x", {"C:\\Program Files\\tessavor.exe", "x"}},
      {"\"C:\\tools\\t.exe\"x", {"C:\\tools\\t.exe", "x"}},  // no blank needed behind the path
      {"C:\\a\\\"b.exe x", {"C:\\a\\\"b.exe", "x"}},         // the path has no escapes
      // Wildcards: only those outside quotes count, also in a partly quoted argument.
      {"t *.PRJ \"*.PRJ\" a?c", {"t", "*.PRJ (pattern)", "*.PRJ", "a?c (pattern)"}},
      {"t \"my folder\"\\*.prj \"my folder\\*.prj\"",
       {"t", "my folder\\*.prj (pattern)", "my folder\\*.prj"}},
      {"t a\"*\"b \"a\"*", {"t", "a*b", "a* (pattern)"}},
      // Backslashes count only before a quote: 2N give N and a quote that counts, 2N+1 give N
      // and a literal quote.
      {"t a\\b c\\\\d", {"t", "a\\b", "c\\\\d"}},
      {"t a\\\\\"b c\"", {"t", "a\\b c"}},
      {"t a\\\"*", {"t", "a\"* (pattern)"}},
      {"t \"a\\\"*\"", {"t", "a\"*"}},
      {"t \"\" x", {"t", "", "x"}},
      {"t \"unended *", {"t", "unended *"}},
      {"t \\\\\\\\\"*\"", {"t", "\\\\*"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    for (DoubledQuote doubled : {DoubledQuote::stays_quoted, DoubledQuote::ends_quotes}) {
      EXPECT_EQ(marked(split_command_line(c.line, doubled)), c.expected);
    }
  }
}

TEST(WindowsCommandLine, ADoubledQuoteInsideQuotesFollowsTheRuntimesRule) {
  const std::string line = "t \"a\"\"b *\" c";
  EXPECT_EQ(marked(split_command_line(line, DoubledQuote::stays_quoted)),
            (std::vector<std::string>{"t", "a\"b *", "c"}));
  EXPECT_EQ(marked(split_command_line(line, DoubledQuote::ends_quotes)),
            (std::vector<std::string>{"t", "a\"b", "* c (pattern)"}));
}

TEST(WindowsWildcards, PatternsBecomeTheirMatchesSortedInTheirFolder) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("work"));
  std::filesystem::create_directory(dir.file("FOLDER.PRJ"));
  for (const char* name : {"b.prj", "A.PRJ", "c.Prj", "work/d.prj", "work/E.PRJ", "notes.txt"}) {
    write_file(dir.file(name), "LABEL TOP\n");
  }
  std::string in = dir.path() + "\\";
  struct Case {
    const char* what;
    std::vector<CommandLineArgument> arguments;
    std::vector<std::string> expected;
  } cases[] = {
      {"every match, in any letter case, folders too",
       {{in + "*.prj", true}},
       {in + "A.PRJ", in + "b.prj", in + "c.Prj", in + "FOLDER.PRJ"}},
      {"the folder part stays as written",
       {{in + "work/*", true}},
       {in + "work/d.prj", in + "work/E.PRJ"}},
      {"a question mark is one character",
       {{in + "?.prj", true}},
       {in + "A.PRJ", in + "b.prj", in + "c.Prj"}},
      {"a quoted pattern stays", {{in + "*.prj", false}}, {in + "*.prj"}},
      {"a pattern that matches nothing stays", {{in + "*.none", true}}, {in + "*.none"}},
      {"a wildcard in a folder matches nothing", {{in + "w*\\d.prj", true}}, {in + "w*\\d.prj"}},
      {"each argument in its place",
       {{"--check", false}, {in + "work\\*.PRJ", true}, {"x.prj", false}},
       {"--check", in + "work\\d.prj", in + "work\\E.PRJ", "x.prj"}},
      {"options are never patterns, up to --",
       {{"--c*", true}, {"/?", true}, {"--", false}, {in + "n*", true}},
       {"--c*", "/?", "--", in + "notes.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(expand_arguments(c.arguments), c.expected);
  }
}

}  // namespace
