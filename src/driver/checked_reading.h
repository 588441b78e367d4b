// Reading a project file for a check, tags or references run: through the report's own line
// reader and statement analysis, with a statement log attached, and the places of its names
// kept as an editor counts them.
#pragma once

#include <string>

#include "checks/checked_file.h"
#include "driver/run.h"

// Why a file was not read: kCannotOpen or kCannotRead, and the system's reason.
struct ReadFailure {
  const char* problem = nullptr;
  std::string reason;
};

// Opens the file `name` as a project file is opened (upper-cased first, then as written,
// inside `folder` when one is given) and reads it into `file`. With `every_name`, the log hears
// of every name the symbol table records. False, with `failure` filled in, when it cannot be
// opened or read.
bool read_checked_file(const std::string& name, const std::string& folder, bool every_name,
                       const RunEnvironment& environment, CheckedFile& file, ReadFailure& failure);
