// File name components on POSIX.
#include "platform/file_names.h"

// Looks for / alone: work/menu.prj gives 5, and a path ending in / has an empty final component.
std::size_t final_component_start(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

bool is_rooted_path(const std::string& path) { return !path.empty() && path.front() == '/'; }
