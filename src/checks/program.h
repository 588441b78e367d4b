// What lies outside one checked file that its check takes into account: what the declarations
// file of its folder says, and the other files of its program when several files are checked as
// one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "checks/checked_file.h"

// A folder's declarations file as the check uses it: the names it declares, those of the
// libraries it names, and the codes it leaves out. Names are in capitals, as the log holds them.
struct FolderDeclarations {
  std::string path;  // the declarations file as it was opened
  std::unordered_set<std::string_view> labels;
  std::unordered_set<std::string_view> procedures;
  std::unordered_set<std::string_view> files;  // EXECUTE and TRANSFER targets that lie elsewhere
  std::vector<Suppression> disabled;           // for every file of the folder
  bool project = false;                        // the folder's checked files are one program
  std::deque<std::string> names;  // where the sets' names are kept; a deque never moves them
};

// Declares `name` in `set`, keeping its text in `declarations`.
void declare_name(FolderDeclarations& declarations, std::unordered_set<std::string_view>& set,
                  std::string_view name);

constexpr std::uint32_t kNotInProgram = static_cast<std::uint32_t>(-1);

// Where a procedure is declared and called within a program, by the files' places in it.
struct ProgramProcedure {
  std::uint32_t declared_in = kNotInProgram;       // the first file that declares it
  std::uint32_t also_declared_in = kNotInProgram;  // the next other file that does
  Place first_declaration;                         // in `declared_in`
  std::uint32_t called_in = kNotInProgram;
  std::uint32_t also_called_in = kNotInProgram;
};

// Several checked files taken as one program: a CALL in one is satisfied by a PROCEDURE in any.
struct Program {
  std::unordered_map<std::string_view, ProgramProcedure> procedures;  // in the files' logs
};

// The program of `files`, in the order named; the files must outlive it.
Program gather_program(const std::vector<const CheckedFile*>& files);

// What the check of one file looks at beyond the file: either part may be absent.
struct Outside {
  const FolderDeclarations* declarations = nullptr;
  const Program* program = nullptr;
  std::uint32_t index = 0;  // the file's place in `program`
};

bool label_declared_outside(const Outside& outside, std::string_view name);
bool procedure_declared_outside(const Outside& outside, std::string_view name);
bool procedure_called_outside(const Outside& outside, std::string_view name);
bool file_declared_outside(const Outside& outside, std::string_view name);

// The first declaration of the procedure in a file named before this one, or null.
const Place* earlier_declaration(const Outside& outside, std::string_view name);
