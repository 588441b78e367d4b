// Tests of the program model: what each CALL and each EXECUTE or TRANSFER reaches, and that a
// file replaced in a model leaves it linked as a fresh build of the same files is.
#include "program/program_model.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

#include "platform/file_names.h"
#include "program/checked_text.h"

namespace {

// Finds the files whose paths are in `on_disk`, as the program would: the folder, then the
// upper-cased name, then the name as written.
FindProjectFile disk_of(std::set<std::string> on_disk) {
  return [on_disk](const std::string& as_written, const std::string& folder) {
    for (std::string path : {folder + upper_case_ascii(as_written), folder + as_written}) {
      if (on_disk.count(path) != 0) return path;
    }
    return std::string();
  };
}

struct CallCase {
  const char* name;  // the CALL's name in MAIN.PRJ
  Reach reach;
  std::uint32_t file;
  std::int64_t line;  // of the PROCEDURE reached, 0 when no file declares it
};

TEST(ProgramModel, EachCallReachesOneProcedure) {
  FolderDeclarations declarations;
  declare_name(declarations, declarations.procedures, "PRINTLIST");
  declare_name(declarations, declarations.procedures, "OWN");
  CheckedFile main = checked("MAIN.PRJ",
                             "CALL OWN\nCALL SHARED\nCALL PRINTLIST\nCALL GONE\nCALL LATE\n"
                             "PROCEDURE OWN\nRETURN\n");
  CheckedFile lib = checked("LIB.PRJ", "PROCEDURE SHARED\nRETURN\nPROCEDURE OWN\nRETURN\n");
  CheckedFile more = checked("MORE.PRJ", "\nPROCEDURE SHARED\nPROCEDURE LATE\nCALL SHARED\n");
  ProgramModel model =
      build_program_model({{&main, &declarations}, {&lib, nullptr}, {&more, nullptr}}, disk_of({}));
  CallCase cases[] = {
      // The file's own PROCEDURE comes before the program's and the declarations file's.
      {"OWN", Reach::this_file, 0, 6},
      // Of two files that declare it, the first named.
      {"SHARED", Reach::program_file, 1, 1},
      {"PRINTLIST", Reach::declarations, kNotInProgram, 0},
      {"GONE", Reach::nowhere, kNotInProgram, 0},
      {"LATE", Reach::program_file, 2, 3},
  };
  const ModelFile& calling = model.files[0];
  ASSERT_EQ(calling.calls.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const CallCase& c = cases[i];
    SCOPED_TRACE(c.name);
    const CallLink& link = calling.calls[i];
    EXPECT_EQ(event_name(main.log, main.log.events[link.event]), c.name);
    EXPECT_EQ(link.target.reach, c.reach);
    EXPECT_EQ(link.target.file, c.file);
    if (c.line != 0) {
      const CheckedFile& declaring = *model.files[c.file].file;
      const StatementEvent& declared = declaring.log.events[link.target.event];
      EXPECT_EQ(declared.keyword, StatementKeyword::procedure);
      EXPECT_EQ(declared.line, c.line);
    }
  }
  // A file's call of a procedure it declares itself stays in the file, though an earlier file
  // declares it too.
  ASSERT_EQ(model.files[2].calls.size(), 1u);
  EXPECT_EQ(model.files[2].calls[0].target.reach, Reach::this_file);
  EXPECT_EQ(model.files[2].calls[0].target.file, 2u);
}

TEST(ProgramModel, EdgesReachTheFileTheProgramOpens) {
  struct Case {
    const char* what;
    const char* line;  // a line of app/MAIN.PRJ
    std::uint32_t target;
    const char* target_name;
  } cases[] = {
      {"beside the naming file, upper-cased", "EXECUTE lib.prj", 1, "LIB.PRJ"},
      {"a TRANSFER as an EXECUTE", "TRANSFER LIB.PRJ", 1, "LIB.PRJ"},
      {"the name as written when no upper-cased file stands there", "EXECUTE Mixed.prj", 2,
       "MIXED.PRJ"},
      {"an upper-cased file outside the program hides the written one", "EXECUTE both.prj",
       kNotInProgram, "BOTH.PRJ"},
      {"a file named but absent", "EXECUTE GONE.PRJ", kNotInProgram, "GONE.PRJ"},
      {"a file of the program that the disk does not hold yet", "EXECUTE unsaved.prj", 4,
       "UNSAVED.PRJ"},
      {"a rooted name is not put behind the folder", "EXECUTE /abs/X.PRJ", kNotInProgram,
       "/ABS/X.PRJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckedFile main = checked("app/MAIN.PRJ", std::string(c.line) + "\n");
    CheckedFile lib = checked("app/LIB.PRJ", "");
    CheckedFile mixed = checked("app/Mixed.prj", "");
    CheckedFile both = checked("app/both.prj", "");
    CheckedFile unsaved = checked("app/UNSAVED.PRJ", "");
    ProgramModel model = build_program_model(
        {{&main, nullptr},
         {&lib, nullptr},
         {&mixed, nullptr},
         {&both, nullptr},
         {&unsaved, nullptr}},
        disk_of({"app/MAIN.PRJ", "app/LIB.PRJ", "app/Mixed.prj", "app/both.prj", "app/BOTH.PRJ"}));
    ASSERT_EQ(model.files[0].edges.size(), 1u);
    const FileEdge& edge = model.files[0].edges[0];
    EXPECT_EQ(edge.target, c.target);
    EXPECT_EQ(edge.target_name, c.target_name);
    EXPECT_EQ(edge.keyword, std::string(c.line).rfind("TRANSFER", 0) == 0
                                ? StatementKeyword::transfer
                                : StatementKeyword::execute);
  }
}

TEST(ProgramModel, VariableTargetsAreNoEdgeAndAFileNamedTwiceIsOne) {
  CheckedFile main = checked("MAIN.PRJ", "EXECUTE %1\nEXECUTE $NEXT\nEXECUTE ./MAIN.PRJ\n");
  ProgramModel model =
      build_program_model({{&main, nullptr}, {&main, nullptr}}, disk_of({"MAIN.PRJ"}));
  ASSERT_EQ(model.files.size(), 1u);
  ASSERT_EQ(model.files[0].edges.size(), 1u);
  EXPECT_EQ(model.files[0].edges[0].target, 0u);  // ./MAIN.PRJ is the file itself
}

// The model's links and procedures, to compare one model with another.
void expect_same_links(const ProgramModel& model, const ProgramModel& fresh) {
  ASSERT_EQ(model.files.size(), fresh.files.size());
  for (std::size_t f = 0; f < model.files.size(); ++f) {
    SCOPED_TRACE(model.files[f].file->path);
    EXPECT_EQ(model.files[f].file, fresh.files[f].file);
    EXPECT_EQ(model.files[f].calls, fresh.files[f].calls);
    EXPECT_EQ(model.files[f].edges, fresh.files[f].edges);
  }
  EXPECT_EQ(model.program.procedures, fresh.program.procedures);
  EXPECT_EQ(model.by_path, fresh.by_path);
}

// Each row replaces LIB.PRJ (the second file) with a new text; the model must then be linked as
// a model built afresh from the new files, in the other files as in the replaced one.
TEST(ProgramModel, AReplacedFileIsLinkedAsAFreshBuild) {
  const std::string main_text = "CALL PRINT\nCALL SAVE\nEXECUTE LIB.PRJ\nEXECUTE NEW.PRJ\n";
  const std::string more_text = "PROCEDURE SAVE\nCALL PRINT\nTRANSFER lib.prj\n";
  const std::string lib_text = "PROCEDURE PRINT\nCALL SAVE\nEXECUTE MAIN.PRJ\n";
  struct Case {
    const char* what;
    const char* path;  // the replaced file's path
    std::string text;
  } cases[] = {
      {"the same text", "LIB.PRJ", lib_text},
      {"a procedure that others call goes", "LIB.PRJ", "CALL SAVE\n"},
      {"a procedure that a later file declares comes before it", "LIB.PRJ",
       "PROCEDURE PRINT\nPROCEDURE SAVE\n"},
      {"calls and targets change", "LIB.PRJ", "CALL GONE\nTRANSFER MORE.PRJ\nCALL PRINT\n"},
      {"emptied", "LIB.PRJ", ""},
      {"the file is saved under another name", "NEW.PRJ", lib_text},
  };
  std::set<std::string> on_disk{"MAIN.PRJ", "LIB.PRJ", "MORE.PRJ", "NEW.PRJ"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CheckedFile main = checked("MAIN.PRJ", main_text);
    CheckedFile lib = checked("LIB.PRJ", lib_text);
    CheckedFile more = checked("MORE.PRJ", more_text);
    ProgramModel model = build_program_model({{&main, nullptr}, {&lib, nullptr}, {&more, nullptr}},
                                             disk_of(on_disk));
    CheckedFile replacement = checked(c.path, c.text);
    replace_model_file(model, 1, replacement);
    lib = CheckedFile{};  // nothing of the earlier analysis may be read after the replacement
    ProgramModel fresh = build_program_model(
        {{&main, nullptr}, {&replacement, nullptr}, {&more, nullptr}}, disk_of(on_disk));
    expect_same_links(model, fresh);
  }
}

}  // namespace
