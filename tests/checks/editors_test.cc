// The check's lines as editors read them: Emacs' `gnu` compilation rule, Vim's default
// errorformat and VS Code's $gcc problem matcher each take every finding at its file, line and
// column; Vim and Emacs themselves are run on the lines where they are installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "checks/check_fixture.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

// One finding as an editor should take it.
struct Entry {
  std::string file;
  std::string line;
  std::string column;
  bool warning;         // else a note
  std::string message;  // the text behind "COL: "
};

// The fixture's findings for one file named `file`.
std::vector<Entry> fixture_entries(const std::string& file) {
  static const std::regex kLine("^FIX\\.PRJ:([0-9]+):([0-9]+): ((warning|note): .*)$");
  std::vector<Entry> entries;
  for (const std::string& line : lines_of(kFixtureFindings)) {
    std::smatch parts;
    EXPECT_TRUE(std::regex_match(line, parts, kLine)) << line;
    entries.push_back({file, parts[1], parts[2], parts[4] == "warning", parts[3]});
  }
  return entries;
}

// The fixture in the folder twice, as FIX.PRJ and in a folder whose name has a blank and a
// hyphen; the check's lines of both, and what each line should give.
struct TwoFiles {
  TempDir dir;
  std::string output;
  std::vector<Entry> entries;
};

void check_two_files(TwoFiles& run) {
  write_file(run.dir.file("FIX.PRJ"), kFixture);
  std::filesystem::create_directory(run.dir.file("sub dir"));
  write_file(run.dir.file("sub dir/x-1.prj"), kFixture);
  write_file(run.dir.file("HERE.PRJ"), "");
  write_file(run.dir.file("sub dir/HERE.PRJ"), "");
  ChildResult result =
      run_child({"--check", "fix.prj", "sub dir/x-1.prj"}, in_directory(run.dir.path()));
  EXPECT_EQ(result.status, 1);
  run.output = result.output;
  run.entries = fixture_entries("FIX.PRJ");
  for (Entry entry : fixture_entries("sub dir/x-1.prj")) run.entries.push_back(entry);
}

// The Emacs compilation-mode entry `gnu`, as compile.el defines it, in ECMAScript syntax: group 1
// is the file, 2 the line, 3 the column, 6 marks a warning and 7 an informational message.
const std::regex kEmacsGnu(
    "^(?:[[:alpha:]][-[:alnum:].]+: ?|[ \t]+(?:in |from ))?"
    "([0-9]*[^0-9\n](?:[^\n :]| [^-/\n]|:[^ \n])*?): ?"
    "([0-9]+)(?:[.:]([0-9]+))?"
    "(?:-([0-9]+)?(?:\\.([0-9]+))?)?:"
    "(?: *((?:Future|Runtime)?[Ww]arning|W:)|"
    " *([Ii]nfo(?:\\b|rmationa?l?)|I:|instantiated from|[Nn]ote)|"
    " *[Ee]rror|[0-9]?(?:[^0-9\n]|$)|[0-9][0-9][0-9])");
// The entry of Vim's default errorformat that takes these lines, %f:%l:%c:%m.
const std::regex kVimFileLineColumn("^(.+):([0-9]+):([0-9]+):(.*)$");
// VS Code's $gcc problem matcher, as the C/C++ extension defines it: 1 the file, 2 the line, 3
// the column, 4 the severity. It takes warnings and errors only, so a note (as gcc's own notes)
// is not shown, and must not be taken for anything else.
const std::regex kVsCodeGcc("^(.*?):(\\d+):(\\d*):?\\s+(?:fatal\\s+)?(warning|error):\\s+(.*)$");

TEST(CheckEditors, EmacsVimAndVsCodePatternsTakeEveryLine) {
  TwoFiles run;
  check_two_files(run);
  std::vector<std::string> lines = lines_of(run.output);
  ASSERT_EQ(lines.size(), run.entries.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const Entry& entry = run.entries[i];
    SCOPED_TRACE(line);
    std::smatch emacs;
    ASSERT_TRUE(std::regex_search(line, emacs, kEmacsGnu));
    EXPECT_EQ(emacs[1], entry.file);
    EXPECT_EQ(emacs[2], entry.line);
    EXPECT_EQ(emacs[3], entry.column);
    EXPECT_EQ(emacs[6].matched, entry.warning);
    EXPECT_EQ(emacs[7].matched, !entry.warning);
    std::smatch vim;
    ASSERT_TRUE(std::regex_match(line, vim, kVimFileLineColumn));
    EXPECT_EQ(vim[1], entry.file);
    EXPECT_EQ(vim[2], entry.line);
    EXPECT_EQ(vim[3], entry.column);
    std::smatch vscode;
    EXPECT_EQ(std::regex_match(line, vscode, kVsCodeGcc), entry.warning);
    if (!entry.warning) continue;
    EXPECT_EQ(vscode[1], entry.file);
    EXPECT_EQ(vscode[2], entry.line);
    EXPECT_EQ(vscode[3], entry.column);
    EXPECT_EQ(vscode[4], "warning");
    EXPECT_TRUE(ends_with(vscode[5], "]"));  // the code stays in the message
  }
}

// Vim itself loads the findings into its quickfix list, with its whole default errorformat and
// with %f:%l:%c:\ %m, each finding a valid entry at its file, line and column.
TEST(CheckEditors, VimQuickfixListTakesEveryFinding) {
  if (!can_start("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed";
  struct Case {
    const char* setting;
    bool exact_text;  // the message is the text behind "COL: "
  } cases[] = {
      {"set errorformat&", false},
      {"set errorformat=%f:%l:%c:\\ %m", true},
  };
  TwoFiles run;
  check_two_files(run);
  write_file(run.dir.file("findings"), run.output);
  ChildOptions vim = in_directory(run.dir.path());
  vim.program = "/usr/bin/vim";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string entry = "bufname(e.bufnr) . '|' . e.lnum . '|' . e.col . '|' . e.valid";
    if (c.exact_text) entry += " . '|' . e.text";
    ChildResult loaded = run_child(
        {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c", c.setting, "-c", "cgetfile findings", "-c",
         "call writefile(map(getqflist(), {_, e -> " + entry + "}), 'list')", "-c", "qa!"},
        vim);
    ASSERT_EQ(loaded.status, 0) << loaded.errors;
    std::string expected;
    for (const Entry& e : run.entries) {
      expected += e.file + "|" + e.line + "|" + e.column + "|1";
      if (c.exact_text) expected += "|" + e.message;
      expected += "\n";
    }
    EXPECT_EQ(read_file(run.dir.file("list")), expected);
  }
}

// The references load into Vim's quickfix list as they are, each at its file, line and column.
TEST(CheckEditors, VimQuickfixListTakesTheReferences) {
  if (!can_start("/usr/bin/vim")) GTEST_SKIP() << "vim is not installed";
  TempDir dir;
  write_file(dir.file("FIX.PRJ"), kFixture);
  ChildResult refs = run_child({"--refs", "START", "fix.prj"}, in_directory(dir.path()));
  ASSERT_EQ(refs.output, "FIX.PRJ:1:7: label\nFIX.PRJ:18:6: jump\n");
  write_file(dir.file("references"), refs.output);
  ChildOptions vim = in_directory(dir.path());
  vim.program = "/usr/bin/vim";
  ChildResult loaded = run_child(
      {"-es", "-N", "-u", "NONE", "-i", "NONE", "-c", "cgetfile references", "-c",
       "call writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . '|' . e.lnum . '|' . e.col . "
       "'|' . e.valid . '|' . e.text}), 'list')",
       "-c", "qa!"},
      vim);
  ASSERT_EQ(loaded.status, 0) << loaded.errors;
  EXPECT_EQ(read_file(dir.file("list")), "FIX.PRJ|1|7|1| label\nFIX.PRJ|18|6|1| jump\n");
}

// Emacs itself parses the lines in compilation mode with its `gnu` rule alone: every line a
// message at its file, line and column, a warning as a warning (type 1) and a note as
// information (type 0).
TEST(CheckEditors, EmacsCompilationModeTakesEveryFinding) {
  if (!can_start("/usr/bin/emacs")) GTEST_SKIP() << "emacs is not installed";
  TwoFiles run;
  check_two_files(run);
  write_file(run.dir.file("findings"), run.output);
  write_file(run.dir.file("parse.el"), R"((require 'compile)
(setq compilation-error-regexp-alist '(gnu))
(with-temp-buffer
  (insert-file-contents "findings")
  (compilation-mode)
  (compilation--ensure-parse (point-max))
  (goto-char (point-min))
  (let (out)
    (while (not (eobp))
      (let ((msg (get-text-property (point) 'compilation-message)))
        (push (if (null msg) "none"
                (let ((loc (compilation--message->loc msg)))
                  (format "%s|%s|%s|%s" (caar (compilation--loc->file-struct loc))
                          (compilation--loc->line loc) (compilation--loc->col loc)
                          (compilation--message->type msg))))
              out))
      (forward-line 1))
    (with-temp-file "list" (dolist (line (nreverse out)) (insert line "\n")))))
)");
  ChildOptions emacs = in_directory(run.dir.path());
  emacs.program = "/usr/bin/emacs";
  ChildResult parsed = run_child({"--batch", "-Q", "-l", "parse.el"}, emacs);
  ASSERT_EQ(parsed.status, 0) << parsed.errors;
  std::string expected;
  for (const Entry& e : run.entries) {
    expected += e.file + "|" + e.line + "|" + e.column + "|" + (e.warning ? "1" : "0") + "\n";
  }
  EXPECT_EQ(read_file(run.dir.file("list")), expected);
}

}  // namespace
