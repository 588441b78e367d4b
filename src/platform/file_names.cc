// Name derivation.
#include "platform/file_names.h"

// Both path functions split at final_component_start, so a report name keeps its folder's bytes
// unchanged.
std::string upper_case_ascii(std::string text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return text;
}

std::optional<std::string> derive_report_name(const std::string& opened_path) {
  std::size_t start = final_component_start(opened_path);
  std::string component = upper_case_ascii(opened_path.substr(start));
  std::size_t n = component.size();
  // Keeps the unsigned n - 3 from wrapping; MENU.PRJ has n = 8, so bytes 5 and 6 become X and R.
  if (n < 3) return std::nullopt;
  component[n - 3] = 'X';
  component[n - 2] = 'R';
  return opened_path.substr(0, start) + component;
}

std::string folder_of(const std::string& path) {
  return path.substr(0, final_component_start(path));
}
