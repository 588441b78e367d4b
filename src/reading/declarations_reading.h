// Reading the declarations file of a folder, and the libraries it names.
#pragma once

#include <memory>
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
  bool told = false;  // its own findings have been printed
};

// Reads the declarations file of `folder` (a path that ends in its separator, or empty for the
// current folder) and the libraries it names, all with `read_bytes`. Prints nothing.
FolderState read_folder_declarations(const std::string& folder, FileRead read_bytes);
