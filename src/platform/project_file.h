// Opening the project file by a name typed on a system whose file names are case-sensitive.
#pragma once

#include <optional>
#include <string>

struct ProjectFile {
  int fd = -1;
  std::string opened_path;  // the path that was opened: upper-cased, or as typed
};

// Why no project file was opened.
enum class ProjectFileRefusal {
  not_found,    // nothing there, a directory, or a file that cannot be read
  not_regular,  // a device, a FIFO or another file that is not a regular file
};

// Opens the upper-cased `typed_name`, or `typed_name` itself when no regular file exists at the
// upper-cased path, each inside `folder` (which is never upper-cased) when one is given. Empty
// when neither opens as a readable regular file, with `refusal` (when given) telling why;
// nothing is read from what is not a regular file, and opening it never waits. errno then
// tells the reason: EISDIR for a directory, ENXIO for anything else that is not a regular file.
std::optional<ProjectFile> open_project_file(const std::string& typed_name,
                                             const std::string& folder = {},
                                             ProjectFileRefusal* refusal = nullptr);

// True when a regular file (or a link to one) stands at the upper-cased `typed_name`, or else at
// `typed_name` itself, inside `folder` as open_project_file looks. Looked up with stat alone:
// nothing is opened, so a FIFO, a device or a directory counts as missing and never blocks.
bool project_file_exists(const std::string& typed_name, const std::string& folder = {});
// The path at which project_file_exists finds the file (the folder, then the upper-cased name or
// the name as typed), or empty when it finds none.
std::string found_project_file(const std::string& typed_name, const std::string& folder = {});

// True when `path` names the very file open at `fd` (the same device and inode).
bool names_open_file(const std::string& path, int fd);
