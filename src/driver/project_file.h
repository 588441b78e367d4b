// Opening the project file by a name typed on a system whose file names are case-sensitive.
#pragma once

#include <optional>
#include <string>

struct ProjectFile {
  int fd = -1;
  std::string opened_path;  // the path that was opened: upper-cased, or as typed
};

// Opens the upper-cased `typed_name`, or `typed_name` itself when nothing exists at the
// upper-cased path, each inside `folder` (which is never upper-cased) when one is given. Empty
// when neither opens as a readable file; a directory does not count.
std::optional<ProjectFile> open_project_file(const std::string& typed_name,
                                             const std::string& folder = {});

// True when `path` names the very file open at `fd` (the same device and inode).
bool names_open_file(const std::string& path, int fd);
