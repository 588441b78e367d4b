// What lies outside one checked file that its check takes into account: what the declarations
// file of its folder says, and the other files of its program when several files are checked as
// one. The program's procedures are kept current by the program model (program/); the check
// reads them here, through the one answer to what a CALL reaches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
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

// The first PROCEDURE of a name in one file of a program.
struct ProcedureDeclaration {
  std::uint32_t file = kNotInProgram;  // the file's place in the program
  std::size_t event = 0;               // in the file's log
  Place place;
  bool operator==(const ProcedureDeclaration&) const = default;
};

// Where a procedure is declared and called within a program, by the files' places in it.
struct ProgramProcedure {
  std::vector<ProcedureDeclaration> declarations;  // one for each file that declares it, by file
  std::vector<std::uint32_t> callers;              // each file that calls it once, ascending
  bool operator==(const ProgramProcedure&) const = default;
};

// Looks names up by a string_view without making a string of it.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const {
    return std::hash<std::string_view>()(name);
  }
};

// Several checked files taken as one program: a CALL in one is satisfied by a PROCEDURE in any.
// Its names are its own copies, so a file's analysis can be replaced under it.
struct Program {
  std::unordered_map<std::string, ProgramProcedure, NameHash, std::equal_to<>> procedures;
};

// Counts the PROCEDUREs and CALLs of `file`, at place `index` of the program, in `program`.
void add_file_procedures(Program& program, std::uint32_t index, const CheckedFile& file);
// The program of `files`, in the order named; the files must outlive it.
Program gather_program(const std::vector<const CheckedFile*>& files);
// Takes back what add_file_procedures counted of the same file; a name left with no file is
// dropped.
void remove_file_procedures(Program& program, std::uint32_t index, const CheckedFile& file);

// What the check of one file looks at beyond the file: either part may be absent.
struct Outside {
  const FolderDeclarations* declarations = nullptr;
  const Program* program = nullptr;
  std::uint32_t index = 0;  // the file's place in `program`
};

// Where a CALL finds its PROCEDURE.
enum class Reach {
  this_file,     // a PROCEDURE of the calling file
  program_file,  // of another file of the program, the first in its order that declares it
  declarations,  // the declarations file's procedure entries or its libraries
  nowhere,
};

struct CallTarget {
  Reach reach = Reach::nowhere;
  // For this_file and program_file: the declaring file's place in the program (kNotInProgram
  // for a file checked alone) and the event of its first PROCEDURE, when the program knows it.
  std::uint32_t file = kNotInProgram;
  std::size_t event = 0;
  bool operator==(const CallTarget&) const = default;
};

// What a CALL of `name` in the file `outside` checks reaches; `declared_here` tells whether that
// file declares it. The one answer that the check, the references and the graphs all take.
CallTarget call_target(const Outside& outside, std::string_view name, bool declared_here);
// The same, for a file of `outside.program`, which knows whether the file declares it.
CallTarget call_target(const Outside& outside, std::string_view name);

bool label_declared_outside(const Outside& outside, std::string_view name);
bool procedure_called_outside(const Outside& outside, std::string_view name);
bool file_declared_outside(const Outside& outside, std::string_view name);

// The first declaration of the procedure in a file named before this one, or null.
const Place* earlier_declaration(const Outside& outside, std::string_view name);
