// Tests of the argument scan and the file-name rules.
#include "driver/command_line.h"

#include <gtest/gtest.h>

#include "platform/file_names.h"

namespace {

// The first argument that is not the switch becomes the name, even when it is empty: "" followed
// by menu.prj leaves the name "". The switch must match as a whole but in either case, so /Nl sets
// it while /NLX and /N are taken as names.
TEST(CommandLine, FindsTheNameAndTheSwitch) {
  struct Case {
    std::vector<std::string> arguments;
    // An empty name is expected both when no name was given and when the first name is itself
    // empty; the file lists in the next test tell the two apart.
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
    // The brackets mark where an argument begins and ends, so a failing case shows an empty
    // argument as [] and a b.prj as a single one.
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    EXPECT_EQ(command_line.project_name, c.name);
    EXPECT_EQ(command_line.no_line_numbers, c.no_line_numbers);
  }
}

// Options and names may come in any order. The first -- ends the options and is dropped, while a
// second one is a file name; /NL still counts as the switch after it, though /? becomes a name.
// Case matters here, unlike for /NL: --CHECK is unknown and -H is a name.
TEST(CommandLine, TakesOptionsUntilTheEndOfOptions) {
  struct Case {
    std::vector<std::string> arguments;
    std::string flags;  // c check, t tags, h help, v version, n no line numbers
    std::vector<std::string> files;
    // The first unknown option is kept and the scan goes on: --x --y a.prj reports --x and still
    // collects a.prj.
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
      {{"-h"}, "h", {}, ""},
      {{"a.prj", "-h", "--tags"}, "th", {"a.prj"}, ""},
      {{"--", "-h"}, "", {"-h"}, ""},
      {{"-H", "-help"}, "", {"-H", "-help"}, ""},
      {{"", "--tags"}, "t", {""}, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    // The letters are appended in this fixed order, not in that of the arguments, so the table
    // must follow it: --version --check is written "cv".
    std::string flags;
    if (command_line.check) flags += 'c';
    if (command_line.tags) flags += 't';
    if (command_line.help) flags += 'h';
    if (command_line.version) flags += 'v';
    if (command_line.no_line_numbers) flags += 'n';
    EXPECT_EQ(flags, c.flags);
    EXPECT_EQ(command_line.files, c.files);
    // The project name has to agree with the file list: it is the first file, or empty when there
    // is none.
    EXPECT_EQ(command_line.project_name, c.files.empty() ? "" : c.files[0]);
    EXPECT_EQ(command_line.unknown_option, c.unknown);
    // Only /NL and names leave the run a report run.
    bool report_run = c.unknown.empty() && c.flags.find_first_not_of('n') == std::string::npos;
    // The search finds nothing in "" or "n", but stops at the t of "tn". An unknown option is
    // enough by itself to leave the report run, as --CHECK does with no flag set.
    EXPECT_EQ(asks_for_option_run(command_line), !report_run);
  }
}

// The policy options of a check, in their order; the first wrong value is the complaint.
TEST(CommandLine, TakesTheCheckPolicyOptions) {
  struct Case {
    std::vector<std::string> arguments;
    // Switches are kept in command-line order and not merged: disabling TSV101 and TSV302 and then
    // enabling TSV101 gives three entries. Codes are recognised in lower case too.
    std::vector<CodeSwitch> switches;
    FailOn fail_on;
    // -1 stands for no limit given and also remains when the number is too large to take, whereas
    // 0 is a limit of its own. Of several valid values the last one holds, so 12 and then 3 gives
    // 3.
    std::int64_t most_findings;
    std::string error;
  } cases[] = {
      {{"--check"}, {}, FailOn::warning, -1, ""},
      {{"--disable=TSV101,tsv302", "--enable=TSV101"},
       {{Problem::no_name, false}, {Problem::never_called, false}, {Problem::no_name, true}},
       FailOn::warning,
       -1,
       ""},
      {{"--fail-on=never", "--fail-on=note"}, {}, FailOn::note, -1, ""},
      {{"--max-findings=0"}, {}, FailOn::warning, 0, ""},
      {{"--max-findings=12", "--max-findings=3"}, {}, FailOn::warning, 3, ""},
      {{"--disable=TSV1", "--fail-on=x"},
       {},
       FailOn::warning,
       -1,
       "unknown code 'TSV1' in --disable (the codes are listed in tessavor(1))\n"},
      {{"--max-findings=9999999999999999999999"},
       {},
       FailOn::warning,
       -1,
       "option '--max-findings' needs a number of findings (see tessavor --help)\n"},
      {{"--", "--disable=TSV101"}, {}, FailOn::warning, -1, ""},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    // The policy options are collected whether or not --check is present; most of the cases leave
    // it out.
    CheckOptions options = scan_arguments(c.arguments).check_options;
    // This has to stop the test on a mismatch, because the loop below indexes the scanned switches
    // by the expected count.
    ASSERT_EQ(options.switches.size(), c.switches.size());
    for (std::size_t i = 0; i < c.switches.size(); ++i) {
      EXPECT_EQ(options.switches[i].problem, c.switches[i].problem);
      EXPECT_EQ(options.switches[i].enabled, c.switches[i].enabled);
    }
    EXPECT_EQ(options.fail_on, c.fail_on);
    EXPECT_EQ(options.most_findings, c.most_findings);
    EXPECT_EQ(options.error, c.error);
  }
}

TEST(CommandLine, TakesTheGraphsKind) {
  struct Case {
    std::vector<std::string> arguments;
    bool graph;
    std::string kind;
    // Set only when nothing follows --graph. The scan does not judge the kind itself, so --check
    // is stored as one and no longer acts as an option.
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
    // A graph whose kind is missing still counts as an option run, while --graph behind -- is a
    // mere file name and leaves a report run.
    EXPECT_EQ(asks_for_option_run(command_line), c.graph || !c.refs_name.empty());
  }
}

TEST(FileNames, UpperCasesOnlyAsciiLetters) {
  EXPECT_EQ(upper_case_ascii("menu.prj"), "MENU.PRJ");
  // The backquote and the brace are the ASCII neighbours of a and z, so a range one too wide would
  // change them. The two bytes above 127 must pass through untouched.
  EXPECT_EQ(upper_case_ascii("a-z_\xE4\xFF{`"), "A-Z_\xE4\xFF{`");
}

// The third and second characters from the end become XR and the last one stays, wherever the dot
// is: MENU gives M, XR, U. Only the file name is upper-cased; the directory keeps its spelling.
TEST(FileNames, DerivesTheReportBesideTheProjectFile) {
  struct Case {
    std::string opened;
    // No report name exists when the part behind the last slash has fewer than three characters:
    // dir/ab is long enough as a whole, but only ab counts.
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

// --format and --explain take the next argument, whatever it is, or the text behind their =;
// after --, or spelled otherwise, they are names or unknown options.
TEST(CommandLine, TakesFormatAndExplainWithTheirValues) {
  struct Case {
    std::vector<std::string> arguments;
    bool format;
    std::string format_name;
    // Tells an absent value from an empty one: --format= gives an empty name that is not missing,
    // while --format as the last argument is missing.
    bool format_name_missing;
    bool explain;
    std::string explain_code;
    bool explain_code_missing;
    std::vector<std::string> files;
    // An option's name must end at the = or at the argument's end, so --formats=json and
    // --explainCODE are unknown rather than values of the shorter options.
    std::string unknown_option;
    // Cases that leave this out expect an option run; only the one whose --format stands behind --
    // sets it to false.
    bool option_run = true;
  } cases[] = {
      {{"--check", "--format", "json", "A.PRJ"},
       true,
       "json",
       false,
       false,
       "",
       false,
       {"A.PRJ"},
       ""},
      {{"--format=sarif", "--check", "A.PRJ"},
       true,
       "sarif",
       false,
       false,
       "",
       false,
       {"A.PRJ"},
       ""},
      {{"--format=", "A.PRJ"}, true, "", false, false, "", false, {"A.PRJ"}, ""},
      {{"--format", "--check"}, true, "--check", false, false, "", false, {}, ""},
      {{"--check", "--format"}, true, "", true, false, "", false, {}, ""},
      {{"--explain", "TSV101"}, false, "", false, true, "TSV101", false, {}, ""},
      {{"--explain=tsv102"}, false, "", false, true, "tsv102", false, {}, ""},
      {{"--explain"}, false, "", false, true, "", true, {}, ""},
      {{"--", "--format", "json"},
       false,
       "",
       false,
       false,
       "",
       false,
       {"--format", "json"},
       "",
       false},
      {{"--formats=json"}, false, "", false, false, "", false, {}, "--formats=json"},
      {{"--explainCODE"}, false, "", false, false, "", false, {}, "--explainCODE"},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& a : c.arguments) joined += "[" + a + "]";
    SCOPED_TRACE(joined);
    CommandLine command_line = scan_arguments(c.arguments);
    EXPECT_EQ(command_line.format, c.format);
    EXPECT_EQ(command_line.format_name, c.format_name);
    EXPECT_EQ(command_line.format_name_missing, c.format_name_missing);
    EXPECT_EQ(command_line.explain, c.explain);
    EXPECT_EQ(command_line.explain_code, c.explain_code);
    EXPECT_EQ(command_line.explain_code_missing, c.explain_code_missing);
    EXPECT_EQ(command_line.files, c.files);
    EXPECT_EQ(command_line.unknown_option, c.unknown_option);
    EXPECT_EQ(asks_for_option_run(command_line), c.option_run);
  }
}
