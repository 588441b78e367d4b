// Reading the declarations file of a folder, and the libraries it names.
#pragma once

#include <memory>
#include <string>

#include "checks/program.h"
#include "driver/run.h"

// The declarations of one folder as the check run knows them.
struct FolderState {
  std::unique_ptr<FolderDeclarations> declarations;  // null when the folder has no such file
  bool broken = false;  // it could not be read or is wrong, which has been told
  bool told = false;    // its own findings have been printed
};

// Reads the declarations file of `folder` (a path that ends in its separator, or empty for the
// current folder) and the libraries it names. An error is told on standard error, as
// FILE:LINE:COL: error: TEXT when the file is wrong.
FolderState read_folder_declarations(const std::string& folder, const RunEnvironment& environment);
