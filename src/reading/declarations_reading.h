// Reading the declarations file of a folder, and the libraries it names.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "checks/program.h"
#include "reading/checked_reading.h"

// The declarations of one folder as the check run knows them.
struct FolderState {
  std::unique_ptr<FolderDeclarations> declarations;  // null when the folder has no such file
  bool broken = false;  // it could not be read or is wrong: `error` says why
  // When broken, the line a check prints on standard error: tessavor: PATH: PROBLEM: REASON, or
  // FILE:LINE:COL: error: TEXT when the file is wrong.
  std::string error;
  bool told = false;   // its own findings have been printed
  std::string folder;  // where the declarations file stands, as its libraries are named from
};

// Reads the declarations file of `folder` (a path that ends in its separator, or empty for the
// current folder) and the libraries it names, all with `read_bytes`. Prints nothing.
FolderState read_folder_declarations(const std::string& folder, FileRead read_bytes);

// The folder whose declarations file governs the files of `folder`: `folder` itself or the
// nearest one above it that holds one, as .editorconfig files are found. The search goes no
// higher than a folder that holds .git, or the root; nothing when no folder on the way holds
// one. A folder above `folder` is given as an absolute path.
std::optional<std::string> find_declarations_folder(const std::string& folder);

// The declarations that govern the files of `folder`, found by find_declarations_folder and read
// by read_folder_declarations; no declarations when none is found. The one search of --check and
// the language server.
FolderState read_governing_declarations(const std::string& folder, FileRead read_bytes);

// Reads the declarations file at `path`, named on the command line, and its libraries, named
// from its folder; a missing file is an error, as any other that keeps it from being read.
FolderState read_named_declarations(const std::string& path, FileRead read_bytes);
