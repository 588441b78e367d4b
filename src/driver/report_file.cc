// Report file creation and replacement.
#include "driver/report_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  // The slash stays on, so a file name can be appended directly: "out/A.TXT" gives "out/", and a
  // bare name gives "", the current directory.
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An earlier report keeps its permissions; a new one gets what the umask allows, as a file
// created by the usual open would.
mode_t mode_for(const std::string& final_path) {
  struct stat earlier {};
  if (::stat(final_path.c_str(), &earlier) == 0) return earlier.st_mode & 07777;
  // The umask can only be read by setting it, so the second call puts it back at once. A mask of
  // 022 gives 0644.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool is_directory(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

std::optional<ReportFile> create_report_file(const std::string& final_path) {
  if (is_directory(final_path)) return std::nullopt;
  // The same directory keeps both names on one file system, which rename needs.
  std::string pattern = directory_of(final_path) + ".tessavor-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  ReportFile report{final_path, name.data(), fd};
  // mkstemp creates the file readable and writable by its owner alone, and fchmod ignores the
  // umask, so the full mode is set here.
  if (::fchmod(fd, mode_for(final_path)) != 0) {
    discard_report_file(report);
    return std::nullopt;
  }
  return report;
}

bool commit_report_file(ReportFile& report) {
  int closed = ::close(report.fd);
  report.fd = -1;
  // A failed close can report a late write error, so the rename waits for its success.
  if (closed != 0 || std::rename(report.temp_path.c_str(), report.final_path.c_str()) != 0) {
    ::unlink(report.temp_path.c_str());
    return false;
  }
  return true;
}

void discard_report_file(ReportFile& report) {
  if (report.fd >= 0) ::close(report.fd);
  report.fd = -1;
  ::unlink(report.temp_path.c_str());
}
