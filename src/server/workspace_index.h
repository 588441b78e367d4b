// The labels and procedures of every project file in the workspace folders, for the workspace
// symbol search: indexed on initialize, each file again when it changes on disk or is saved.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "analysis/statement_log.h"
#include "server/positions.h"

// One LABEL or PROCEDURE of a file, where its name stands.
struct Declaration {
  std::string name;
  StatementKeyword keyword;
  Position start;
  Position end;
};

struct WorkspaceIndex {
  std::map<std::string, std::vector<Declaration>> files;  // by path
  std::vector<std::string> waiting;  // the files still to be indexed, the next one last
  std::size_t total = 0;             // files of the index being built, for its progress
  // The work-done progress of a large index: the token the client was asked to create, and
  // whether it has been created and begun.
  std::string progress_token;
  bool progress_ready = false;
  bool progress_begun = false;
};

// The project files under `folders` and their subfolders: regular files whose name ends in .PRJ
// in any letter case, in path order. Folders that cannot be read are passed over.
std::vector<std::string> project_files_under(const std::vector<std::string>& folders);

// True when the file name `path` ends in .PRJ in any letter case.
bool is_project_file_name(const std::string& path);

// The declarations of `text`, the whole of a project file, with positions in `encoding`.
std::vector<Declaration> declarations_of(std::string_view text, PositionEncoding encoding);

// Reads the file at `path` whole; false when it cannot be read or is larger than 256 MiB.
bool read_whole_file(const std::string& path, std::string& text);
