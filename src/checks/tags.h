// The tags file: one line for every LABEL and PROCEDURE of the named project files, in the
// format that Vim and Universal Ctags' readtags read.
#pragma once

#include <string>
#include <vector>

#include "analysis/statement_log.h"

// One project file of a tags run: the path the editor opens it by and the log of its analysis,
// with the lines counted as an editor counts them.
struct TaggedFile {
  std::string path;
  const StatementLog* log;
};

// The whole tags file: the header lines, then NAME<TAB>FILE<TAB>LINE;"<TAB>KIND for every
// declaration, kind l for a LABEL and p for a PROCEDURE, sorted by byte as the header says.
std::string format_tags(const std::vector<TaggedFile>& files);
