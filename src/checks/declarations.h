// The declarations file: a plain-text file beside the checked files that tells what lies outside
// them. One entry a line, its words separated by blanks or tabs; a word that begins with # starts
// a comment, which runs to the end of the line, and blank lines are skipped:
//
//   procedure NAME...   procedures declared elsewhere (a printer library)
//   label NAME...       labels declared elsewhere (the host application's)
//   file NAME...        project files that EXECUTE and TRANSFER reach elsewhere
//   library FILE...     project files, beside this one, whose LABELs and PROCEDUREs count
//   disable CODE...     codes left out for every file of the folder
//   project             the folder's checked files are one program
//
// Entry words may be written in any letter case; names and codes are upper-cased as the analysis
// upper-cases a project file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statement_log.h"
#include "checks/checked_file.h"
#include "checks/program.h"

// The name the declarations file has in each folder; looked up as a project file is, upper-cased
// first.
inline constexpr const char* kDeclarationsFileName = "tessavor.decl";

// The most bytes a declarations file, or a library it names, may hold: far more than any
// hand-written one, and little enough that a wrong file is refused before it fills the memory.
inline constexpr std::int64_t kMostDeclarationBytes = 16 * 1024 * 1024;

// What makes a declarations file wrong, and where.
struct DeclarationError {
  Place place;
  std::string text;
};

// A library entry's file, for the caller to read: its name as written and where it stands.
struct LibraryEntry {
  std::string name;
  Place place;
};

// Reads the whole `text` of the declarations file `declarations.path` into `declarations`, and
// its library entries into `libraries`. Returns the first error, or nothing when there is none.
std::optional<DeclarationError> read_declarations(std::string_view text,
                                                  FolderDeclarations& declarations,
                                                  std::vector<LibraryEntry>& libraries);

// Declares, in `declarations`, the labels and procedures that a library's log declares.
void declare_library(FolderDeclarations& declarations, const StatementLog& library);

// Appends FILE:LINE:COL: error: TEXT and a line feed, the file escaped.
void append_error_line(std::string& text, const DeclarationError& error);
