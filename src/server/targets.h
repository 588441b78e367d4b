// The project files that EXECUTE and TRANSFER name, found as the program finds a project file:
// the name upper-cased first, then as written, inside the folder of the file that names it
// unless the name gives its own place.
#pragma once

#include <optional>
#include <string>

// The path of the project file that `as_written` names from a document in `folder` (with its
// final separator), or nothing when there is none.
std::optional<std::string> locate_target(const std::string& folder, const std::string& as_written);

// The folder of the document at `uri`, with its final separator; nothing for a document that is
// not a file on disk.
std::optional<std::string> folder_of_document(const std::string& uri);
