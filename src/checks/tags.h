// The tags file: one line for every LABEL and PROCEDURE of the named project files, in the
// format that Vim and Universal Ctags' readtags read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statement_log.h"

// One project file of a tags run: the path the editor opens it by and the log of its analysis,
// with the lines counted as an editor counts them.
struct TaggedFile {
  std::string path;
  const StatementLog* log;
};

// A declaration that the tags file leaves out because its name begins with !_, which every
// reader takes for a header line.
struct UntaggedName {
  std::size_t file;  // its index in the files given to format_tags
  std::int64_t line;
  StatementKeyword keyword;
  std::string_view name;  // in that file's log
};

struct TagsText {
  std::string text;
  std::vector<UntaggedName> left_out;  // by file as given, then by line; each once
};

// The whole tags file: the header lines, then NAME<TAB>FILE<TAB>LINE;"<TAB>KIND for every
// declaration, kind l for a LABEL and p for a PROCEDURE, sorted by the bytes of the names. The
// header says the file is sorted unless a name sorts below the header lines themselves.
TagsText format_tags(const std::vector<TaggedFile>& files);
