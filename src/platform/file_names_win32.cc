// File name components on Windows: either slash, and the colon behind a drive letter.
#include "platform/file_names.h"

std::size_t final_component_start(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}

bool is_rooted_path(const std::string& path) {
  bool separator_first = !path.empty() && (path.front() == '\\' || path.front() == '/');
  bool drive_first = path.size() >= 2 && path[1] == ':';
  return separator_first || drive_first;
}
