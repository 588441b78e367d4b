// EXECUTE and TRANSFER targets.
#include "server/targets.h"

#include "platform/descriptor_io.h"
#include "platform/file_names.h"
#include "platform/project_file.h"
#include "server/file_uri.h"

// Resolves a name by opening the file and keeping the path that opened, and finds a document's
// folder from its URI.
std::optional<std::string> locate_target(const std::string& folder, const std::string& as_written) {
  std::optional<ProjectFile> target =
      open_project_file(as_written, is_rooted_path(as_written) ? std::string() : folder);
  if (!target) return std::nullopt;
  // The open served only to show that the file exists and to learn its path.
  close_descriptor(target->fd);
  return target->opened_path;
}

std::optional<std::string> folder_of_document(const std::string& uri) {
  std::optional<std::string> path = path_of_uri(uri);
  if (!path) return std::nullopt;
  return folder_of(*path);
}
