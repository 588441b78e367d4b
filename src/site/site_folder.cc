// The site's folder through std::filesystem, every failure as a value.
#include "site/site_folder.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Decides whether a folder may take a site, and writes files into it. prepare_site_folder comes
// first: write_site_file neither creates folders nor looks for the mark. Both report through fail,
// which joins the path and the reason and accepts a null error.
constexpr const char* kMarkText = "This folder is a site written by tessavor --html.\n";
constexpr const char* kNotAFolder = ": exists and is not a folder";
constexpr const char* kNotOurs =
    ": is a folder that tessavor did not write (no .tessavor-site in it); not written into";
constexpr const char* kCannotCreate = ": cannot be created: ";
constexpr const char* kCannotWrite = ": cannot be written";

bool fail(std::string* error, const std::string& path, const std::string& why) {
  if (error != nullptr) *error = path + why;
  return false;
}

}  // namespace

bool prepare_site_folder(const std::string& folder, std::string* error) {
  std::error_code code;
  fs::file_status status = fs::status(folder, code);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) return fail(error, folder, kNotAFolder);
    bool marked = fs::exists(fs::path(folder) / kSiteMark, code);
    bool empty = fs::is_empty(folder, code);
    if (code) return fail(error, folder, kCannotCreate + code.message());
    // A marked folder may still hold an earlier site's files; nothing here removes them.
    if (!marked && !empty) return fail(error, folder, kNotOurs);
  } else if (!fs::create_directories(folder, code) && code) {
    // create_directories also returns false, with no error, when it had nothing to create, hence
    // the test of the code as well.
    return fail(error, folder, kCannotCreate + code.message());
  }
  return write_site_file(folder, kSiteMark, kMarkText, error);
}

bool write_site_file(const std::string& folder, const std::string& name, std::string_view content,
                     std::string* error) {
  fs::path path = fs::path(folder) / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  out.close();
  // One test after close covers opening, writing and the final flush, since a failure in any of
  // them stays in the stream's state.
  if (!out) return fail(error, path.string(), kCannotWrite);
  return true;
}
