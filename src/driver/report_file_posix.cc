// Report file creation and replacement on POSIX.
#include "driver/report_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// While a temporary report exists, a Ctrl-C or a kill removes it before the process ends, so an
// interrupted run leaves the folder as it found it. The handler may only use what is safe in a
// signal handler: the path is kept in a fixed buffer.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
char pending_path[4096];
volatile sig_atomic_t has_pending_path = 0;
struct sigaction earlier_actions[sizeof kEndingSignals / sizeof kEndingSignals[0]];

void remove_pending_report(int signal_number) {
  if (has_pending_path) ::unlink(pending_path);
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void guard_temporary_file(const std::string& path) {
  if (path.size() >= sizeof pending_path) return;
  std::memcpy(pending_path, path.c_str(), path.size() + 1);
  has_pending_path = 1;
  struct sigaction action {};
  action.sa_handler = remove_pending_report;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], nullptr, &earlier_actions[i]);
    // A signal the user had ignored (nohup, a background job) stays ignored.
    if (earlier_actions[i].sa_handler == SIG_IGN) continue;
    ::sigaction(kEndingSignals[i], &action, nullptr);
  }
}

void release_guard() {
  if (!has_pending_path) return;
  for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
    ::sigaction(kEndingSignals[i], &earlier_actions[i], nullptr);
  }
  has_pending_path = 0;
}

std::string directory_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// An earlier report keeps its permissions; a new one gets what the umask allows, as a file
// created by the usual open would.
mode_t mode_for(const std::string& final_path) {
  struct stat earlier {};
  if (::stat(final_path.c_str(), &earlier) == 0) return earlier.st_mode & 07777;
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
  std::string pattern = directory_of(final_path) + ".tessavor-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return std::nullopt;
  ReportFile report{final_path, name.data(), fd};
  guard_temporary_file(report.temp_path);
  if (::fchmod(fd, mode_for(final_path)) != 0) {
    discard_report_file(report);
    return std::nullopt;
  }
  return report;
}

bool commit_report_file(ReportFile& report) {
  int closed = ::close(report.fd);
  report.fd = -1;
  bool renamed =
      closed == 0 && std::rename(report.temp_path.c_str(), report.final_path.c_str()) == 0;
  if (!renamed) ::unlink(report.temp_path.c_str());
  release_guard();
  return renamed;
}

void discard_report_file(ReportFile& report) {
  if (report.fd >= 0) ::close(report.fd);
  report.fd = -1;
  ::unlink(report.temp_path.c_str());
  release_guard();
}
