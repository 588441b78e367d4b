// The model of a program of several project files: the files, the EXECUTE and TRANSFER edges
// between them, each CALL linked to the PROCEDURE that satisfies it in any file of the program
// (labels stay each file's own), and the declarations files' names. It is read from the files'
// statement logs, as the check reads them, and kept current one file at a time: the language
// server replaces a file's analysis and only what depends on it is linked again.
//
// The model holds pointers: the checked files and the declarations must outlive it, and
// replacing a file keeps the program's own copies of the names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statement_log.h"
#include "checks/checked_file.h"
#include "checks/program.h"

// The path that the program opens for a project file named `as_written` inside `folder` (empty
// for a rooted name or the current folder), or empty when it finds none.
using FindProjectFile =
    std::function<std::string(const std::string& as_written, const std::string& folder)>;

// One EXECUTE or TRANSFER line, and the file of the program it reaches. A target named through
// a variable or a parameter ($, %) is known only when the host runs the line: it is no edge.
struct FileEdge {
  std::size_t event = 0;  // in the naming file's log
  StatementKeyword keyword = StatementKeyword::execute;
  std::uint32_t target = kNotInProgram;  // kNotInProgram: a named file outside the program
  std::string_view target_name;          // as the log holds it, in capitals
  bool operator==(const FileEdge&) const = default;
};

// One CALL line and the PROCEDURE it reaches.
struct CallLink {
  std::size_t event = 0;  // in the calling file's log
  CallTarget target;
  bool operator==(const CallLink&) const = default;
};

struct ModelFile {
  const CheckedFile* file = nullptr;
  const FolderDeclarations* declarations = nullptr;  // of the file's folder; null when none
  std::vector<FileEdge> edges;                       // in log order
  std::vector<CallLink> calls;                       // in log order
};

// One file as it is given to the model.
struct ModelInput {
  const CheckedFile* file = nullptr;
  const FolderDeclarations* declarations = nullptr;
};

struct ProgramModel {
  std::vector<ModelFile> files;  // in the order named, each path (as opened) once
  Program program;               // the procedures, as the check reads them
  FindProjectFile find;
  std::map<std::string, std::uint32_t> by_path;  // each file's place, by its normalised path
};

// The model of `files`; a path named again is the file named first.
ProgramModel build_program_model(const std::vector<ModelInput>& files, FindProjectFile find);

// Puts `file` in place of the analysis at `index` and links again what depends on it: its own
// edges and calls, the calls of the files that call a procedure it declared or declares, and
// every edge when its path changed. The earlier analysis must live until this returns.
void replace_model_file(ProgramModel& model, std::uint32_t index, const CheckedFile& file);

// The place of the file opened at `path`, or kNotInProgram.
std::uint32_t model_file_index(const ProgramModel& model, const std::string& path);

// What the check of the file at `index` reads beyond it.
Outside model_outside(const ProgramModel& model, std::uint32_t index);

// The finder the program itself uses: platform/project_file's lookup.
std::string find_project_file_on_disk(const std::string& as_written, const std::string& folder);
