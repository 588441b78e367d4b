// File name components on Windows: either slash, and the colon behind a drive letter.
#include "driver/file_names.h"

std::size_t final_component_start(const std::string& path) {
  std::size_t separator = path.find_last_of("\\/:");
  return separator == std::string::npos ? 0 : separator + 1;
}
