// Tests of the argument scan and the file-name rules.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "platform/file_names.h"

namespace {

TEST(CommandLine, FindsTheNameAndTheSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    std::string name;
    bool no_line_numbers;
  } cases[] = {
      {{}, "", false},
      {{"menu.prj"}, "menu.prj", false},
      {{"/NL"}, "", true},
      {{"/nl", "menu.prj"}, "menu.prj", true},
      {{"menu.prj", "/Nl"}, "menu.prj", true},
      {{"/NLX"}, "/NLX", false},
      {{"/N", "/NL"}, "/N", true},
      {{"first.prj", "second.prj"}, "first.prj", false},
      {{"", "menu.prj"}, "", false},
      {{"menu.prj", ""}, "menu.prj", false},
      {{"/NL", "/nl", "a b.prj"}, "a b.prj", true},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    EXPECT_EQ(command_line.project_name, c.name);
    EXPECT_EQ(command_line.no_line_numbers, c.no_line_numbers);
  }
}

TEST(CommandLine, TakesOptionsUntilTheEndOfOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string flags;  // c check, t tags, h help, v version, n no line numbers
    std::vector<std::string> files;
    std::string unknown;
  } cases[] = {
      {{"--check", "a.prj", "b.prj"}, "c", {"a.prj", "b.prj"}, ""},
      {{"a.prj", "--tags", "/nl"}, "tn", {"a.prj"}, ""},
      {{"--help"}, "h", {}, ""},
      {{"/?"}, "h", {}, ""},
      {{"--version", "--check"}, "cv", {}, ""},
      {{"--", "--check", "/?"}, "", {"--check", "/?"}, ""},
      {{"--check", "--", "--", "/NL"}, "cn", {"--"}, ""},
      {{"--x", "--y", "a.prj"}, "", {"a.prj"}, "--x"},
      {{"--CHECK"}, "", {}, "--CHECK"},
      {{"-", "-check", "/??"}, "", {"-", "-check", "/??"}, ""},
      {{"", "--tags"}, "t", {""}, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    std::string flags;
    if (command_line.check) flags += 'c';
    if (command_line.tags) flags += 't';
    if (command_line.help) flags += 'h';
    if (command_line.version) flags += 'v';
    if (command_line.no_line_numbers) flags += 'n';
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(command_line.files, c.files);
    EXPECT_EQ(command_line.project_name, c.files.empty() ? "" : c.files[0]);
    EXPECT_EQ(command_line.unknown_option, c.unknown);
    // Only /NL and names leave the run a report run.
    bool report_run = c.unknown.empty() && c.flags.find_first_not_of('n') == std::string::npos;
    EXPECT_EQ(asks_for_option_run(command_line), !report_run);
  }
}

TEST(CommandLine, TakesTheGraphsKind) {
  struct Case {
    std::vector<std::string> arguments;
    bool graph;
    std::string kind;
    bool kind_missing;
    std::string refs_name;
    std::vector<std::string> files;
  } cases[] = {
      {{"--graph", "calls", "a.prj"}, true, "calls", false, "", {"a.prj"}},
      {{"a.prj", "--graph=files"}, true, "files", false, "", {"a.prj"}},
      {{"a.prj", "--graph"}, true, "", true, "", {"a.prj"}},
      // The argument behind --graph is its kind, and the one behind --refs its name, whatever.
      {{"--graph", "--check", "a.prj"}, true, "--check", false, "", {"a.prj"}},
      {{"--refs", "--graph", "a.prj"}, false, "", false, "--graph", {"a.prj"}},
      {{"--", "--graph", "calls"}, false, "", false, "", {"--graph", "calls"}},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    EXPECT_EQ(command_line.graph, c.graph);
    EXPECT_EQ(command_line.graph_kind, c.kind);
    EXPECT_EQ(command_line.graph_kind_missing, c.kind_missing);
    EXPECT_EQ(command_line.refs_name, c.refs_name);
    EXPECT_EQ(command_line.files, c.files);
    EXPECT_EQ(asks_for_option_run(command_line), c.graph || !c.refs_name.empty());
  }
}

TEST(FileNames, UpperCasesOnlyAsciiLetters) {
  EXPECT_EQ(upper_case_ascii("menu.prj"), "MENU.PRJ");
  EXPECT_EQ(upper_case_ascii("a-z_\xE4\xFF{`"), "A-Z_\xE4\xFF{`");
}

TEST(FileNames, DerivesTheReportBesideTheProjectFile) {
  struct Case {
    std::string opened;
    std::optional<std::string> report;
  } cases[] = {
      {"PROJECT.PRJ", "PROJECT.XRJ"},
      {"menu.prj", "MENU.XRJ"},
      {"work/menu.prj", "work/MENU.XRJ"},
      {"/tmp/Work.D/a.p", "/tmp/Work.D/XRP"},
      {"MENU", "MXRU"},
      {"A.P", "XRP"},
      {"ab", std::nullopt},
      {"dir/ab", std::nullopt},
      {"dir/", std::nullopt},
      {"X.XRJ", "X.XRJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opened);
    EXPECT_EQ(derive_report_name(c.opened), c.report);
  }
}

}  // namespace
