// Tests of the check's records, without the program: the findings of statement logs with what
// lies outside them, the declarations file's reading, and escaped file names.
#include <gtest/gtest.h>

#include "checks/check_texts.h"
#include "checks/code_pages.h"
#include "checks/declarations.h"
#include "checks/file_name_text.h"
#include "checks/findings.h"
#include "checks/program.h"

namespace {

// A checked file whose log holds `events` (keyword, name, line), each name at column 7.
struct Logged {
  StatementKeyword keyword;
  const char* name;
  std::int64_t line;
};

CheckedFile file_of(const std::string& path, std::initializer_list<Logged> events) {
  CheckedFile file;
  file.path = path;
  for (const Logged& event : events) {
    log_statement(file.log, event.keyword, event.name, 6, event.line);
    file.columns.push_back(7);
  }
  return file;
}

const TargetExists kNothingExists = [](const std::string&) { return false; };

// The records carry the code, the place, the severity, the text and the related place as a
// language server needs them, and no text is printed to make them.
TEST(FindingRecords, CarryPlaceCodeAndRelatedPlace) {
  using K = StatementKeyword;
  CheckedFile menu = file_of("MENU.PRJ", {{K::call, "PRINT", 1}, {K::procedure, "SAVE", 2}});
  CheckedFile library = file_of("lib/LIB.PRJ", {{K::procedure, "PRINT", 4}});
  CheckedFile again =
      file_of("AGAIN.PRJ", {{K::procedure, "PRINT", 3}, {K::call, "SAVE", 5}, {K::jump, "X", 6}});
  Program program = gather_program({&menu, &library, &again});

  std::vector<Finding> found = find_problems(again, {nullptr, &program, 2}, kNothingExists);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].problem, Problem::declared_again);
  EXPECT_EQ(found[0].place.file, "AGAIN.PRJ");
  EXPECT_EQ(found[0].place.line, 3);
  EXPECT_EQ(found[0].place.column, 7);
  EXPECT_EQ(found[0].related.file, "lib/LIB.PRJ");
  EXPECT_EQ(found[0].related.line, 4);
  EXPECT_EQ(std::string(code_of(found[0].problem)), "TSV104");
  EXPECT_EQ(severity_of(found[0].problem), Severity::warning);
  EXPECT_EQ(finding_text(found[0]),
            "PROCEDURE PRINT: PRINT is already declared on line 4 of lib/LIB.PRJ");
  EXPECT_EQ(found[1].problem, Problem::no_label);
  EXPECT_EQ(found[1].related.line, 0);

  // Alone, the menu's call has no procedure; its SAVE is called by no file.
  std::vector<Finding> alone = find_problems(menu, {}, kNothingExists);
  ASSERT_EQ(alone.size(), 2u);
  EXPECT_EQ(alone[0].problem, Problem::no_procedure);
  EXPECT_EQ(alone[1].problem, Problem::never_called);
  EXPECT_EQ(severity_of(alone[1].problem), Severity::note);
  EXPECT_TRUE(find_problems(menu, {nullptr, &program, 0}, kNothingExists).empty());
}

TEST(FindingRecords, CodesAndProblemsMatch) {
  for (std::size_t i = 0; i < code_pages().size(); ++i) {
    auto problem = static_cast<Problem>(i);
    SCOPED_TRACE(code_pages()[i].code);
    EXPECT_EQ(problem_of_code(code_of(problem)), problem);
  }
  EXPECT_EQ(problem_of_code("TSV1"), std::nullopt);
  EXPECT_EQ(problem_of_code("tsv101"), std::nullopt);  // the analysis upper-cases remarks
}

TEST(FindingRecords, DeclarationsFileEntries) {
  FolderDeclarations declarations;
  declarations.path = "work/tessavor.decl";
  std::vector<LibraryEntry> libraries;
  std::optional<DeclarationError> error = read_declarations(
      "\xEF\xBB\xBF"
      "procedure a B\n# label NOT\nlabel x #NOT\n\tfile n.prj\nlibrary lib.prj\ndisable TSV102 x1\n"
      "project # the folder\n",
      declarations, libraries);
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(declarations.procedures.count("A") + declarations.procedures.count("B"), 2u);
  EXPECT_EQ(declarations.labels.count("X"), 1u);
  EXPECT_EQ(declarations.labels.count("NOT"), 0u);
  EXPECT_EQ(declarations.files.count("N.PRJ"), 1u);
  ASSERT_EQ(libraries.size(), 1u);
  EXPECT_EQ(libraries[0].name, "lib.prj");  // opened as a project file is, upper-cased first
  EXPECT_EQ(libraries[0].place.line, 5);
  EXPECT_EQ(libraries[0].place.column, 9);
  ASSERT_EQ(declarations.disabled.size(), 2u);
  EXPECT_EQ(declarations.disabled[1].code, "X1");
  EXPECT_EQ(declarations.disabled[1].column, 16);
  EXPECT_TRUE(declarations.project);

  FolderDeclarations wrong;
  wrong.path = "tessavor.decl";
  error = read_declarations("label A\n  files B\n", wrong, libraries);
  ASSERT_TRUE(error.has_value());
  std::string line;
  append_error_line(line, *error);
  EXPECT_EQ(line,
            "tessavor.decl:2:3: error: unknown entry 'files'; the entries are procedure, label, "
            "file, library, disable and project\n");
}

TEST(FindingRecords, EscapedFileNames) {
  struct Case {
    std::string name;
    std::string written;
  } cases[] = {
      {"MENU.PRJ", "MENU.PRJ"},
      {"sub dir/x-1.prj", "sub dir/x-1.prj"},
      {"C:\\MENUS\\A.PRJ", "C:\\MENUS\\A.PRJ"},
      {"A\nB", "A\\x0AB"},
      {"A\rB\tC", "A\\x0DB\\x09C"},
      {std::string("A\0B", 3), "A\\x00B"},
      {"\x7F", "\\x7F"},
      {"\xC3\x84"
       "RZTE",
       "\xC3\x84"
       "RZTE"},                                                        // U+00C4
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                                // U+20AC
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},                        // U+1F600
      {"\xC2\x85", "\\xC2\\x85"},                                      // U+0085, a C1 control
      {"\xE2\x80\xA8\xE2\x80\xA9", "\\xE2\\x80\\xA8\\xE2\\x80\\xA9"},  // line, paragraph separator
      {"\xC0\xAF", "\\xC0\\xAF"},                                      // overlong
      {"\xE0\x80\xAF", "\\xE0\\x80\\xAF"},                             // overlong
      {"\xED\xA0\x80", "\\xED\\xA0\\x80"},                             // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},                    // beyond U+10FFFF
      {"\xE2\x82", "\\xE2\\x82"},                                      // cut short
      {"\xFF"
       "A",
       "\\xFFA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    std::string text;
    append_escaped_file_name(text, c.name);
    EXPECT_EQ(text, c.written);
  }
}

}  // namespace
