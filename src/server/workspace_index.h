// The labels and procedures of every project file in the workspace folders, for the workspace
// symbol search: indexed on initialize, each file again when it changes on disk or is saved.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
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

// The most files and folders a walk of the workspace folders looks at, over all of them: a root
// of / or a home folder is walked that far and no further.
inline constexpr std::size_t kMostWalkedEntries = 100000;

// The walk of the workspace folders for their project files, a few entries at a time, so that
// a huge folder never holds up an answer.
struct FolderWalk {
  std::vector<std::string> folders;  // still to be walked, the next one last
  // Where the walk stands in the folder being walked and in each folder around it, the
  // innermost last: a folder that cannot be read is passed over alone.
  std::vector<std::filesystem::directory_iterator> open;
  std::size_t looked_at = 0;  // files and folders, over the whole walk
  bool cut_short = false;     // it stopped at kMostWalkedEntries
};

// A file being indexed a slice of lines at a time, so that a large one never holds up an answer
// either: a line's analysis needs nothing of the lines before it but its number.
struct FileInIndexing {
  std::string path;
  std::string text;  // the whole file
  LineIndex lines;
  std::size_t done = 0;  // the bytes indexed, up to a line start
  std::vector<Declaration> found;
};

struct WorkspaceIndex {
  std::map<std::string, std::vector<Declaration>> files;  // by path
  FolderWalk walk;
  std::vector<std::string> waiting;       // the files still to be indexed, the next one last
  std::optional<FileInIndexing> current;  // taken from `waiting`, not yet indexed to its end
  std::size_t total = 0;                  // files of the index being built, for its progress
  // The work-done progress of a large index: the token the client was asked to create, and
  // whether it has been created and begun.
  std::string progress_token;
  bool progress_ready = false;
  bool progress_begun = false;
};

// Walks on over at most `entries` files and folders, adding to `found` the project files among
// them: regular files whose name ends in .PRJ in any letter case. Folders that cannot be read
// are passed over, and links to folders are not followed. True while the walk has entries left.
bool walk_folders(FolderWalk& walk, std::size_t entries, std::vector<std::string>& found);

// True while the walk has folders left to look through.
bool walk_left(const FolderWalk& walk);

// True while files are left to be found or indexed.
inline bool index_work_left(const WorkspaceIndex& index) {
  return !index.waiting.empty() || index.current || walk_left(index.walk);
}

// True when the file name `path` ends in .PRJ in any letter case.
bool is_project_file_name(const std::string& path);

// The declarations of `text`, the whole of a project file, with positions in `encoding`.
std::vector<Declaration> declarations_of(std::string_view text, PositionEncoding encoding);

// Indexes the lines of `file` from where it stands to the first line end at least `bytes`
// further on, adding their declarations to file.found; true once the file is indexed to its end
// (or to a Ctrl-Z, which ends the data).
bool index_some_lines(FileInIndexing& file, std::size_t bytes, PositionEncoding encoding);

// Reads the file at `path` whole; false when it cannot be read or is larger than 256 MiB.
bool read_whole_file(const std::string& path, std::string& text);
