// The search for the declarations file that governs a folder, upward from it. The folder as the
// caller names it is tried first, so that a declarations file beside the checked files keeps
// the path its findings have always shown; the folders above are taken from its absolute path,
// lexically, as a shell's cd .. goes.
#include <filesystem>
#include <system_error>

#include "checks/declarations.h"
#include "platform/file_names.h"
#include "reading/declarations_reading.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kRepositoryMark = ".git";  // a folder or, in a worktree, a file

// Paths go to the system as UTF-8, as the rest of the program names files.
fs::path path_of(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}

std::string text_of(const fs::path& path) {
  std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// True when something stands at `name` inside `folder`: a declarations file that is there but
// cannot be read is found all the same, so that its error is told.
bool stands(const std::string& folder, const std::string& name) {
  std::error_code error;
  return fs::exists(path_of((folder.empty() ? std::string(".") + '/' : folder) + name), error);
}

bool holds_declarations(const std::string& folder) {
  return stands(folder, kDeclarationsFileName) ||
         stands(folder, upper_case_ascii(kDeclarationsFileName));
}

}  // namespace

std::optional<std::string> find_declarations_folder(const std::string& folder) {
  if (holds_declarations(folder)) return folder;
  if (stands(folder, kRepositoryMark)) return std::nullopt;
  std::error_code error;
  fs::path here = fs::absolute(path_of(folder.empty() ? std::string(".") : folder), error);
  if (error) return std::nullopt;
  here = here.lexically_normal();
  if (!here.has_filename()) here = here.parent_path();  // the final separator's empty name
  while (here.has_relative_path()) {
    here = here.parent_path();
    std::string candidate = text_of(here / "");
    if (holds_declarations(candidate)) return candidate;
    if (stands(candidate, kRepositoryMark)) return std::nullopt;
  }
  return std::nullopt;
}
