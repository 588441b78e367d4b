// Report file creation and replacement on POSIX.
#include "platform/report_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/ending_signals_posix.h"

namespace {

// The folder is opened only to name files relative to it; where the system allows, without
// needing the right to list it.
#ifdef O_PATH
constexpr int kFolderAccess = O_PATH;
#else
constexpr int kFolderAccess = O_RDONLY;
#endif
constexpr const char* kTemporaryMark = ".tessavor-";
constexpr int kRandomLetters = 6;
constexpr int kCreateAttempts = 100;

// While a temporary report exists, a signal that would end the process removes it first, so an
// interrupted run leaves the folder as it found it. The handler may only use what is safe in a
// signal handler: the folder and the name are kept in fixed places.
volatile sig_atomic_t pending_folder = -1;
char pending_name[4096];
EndingSignalActions report_actions;

void remove_pending_report(int signal_number) {
  int saved_errno = errno;
  if (pending_folder >= 0) ::unlinkat(pending_folder, pending_name, 0);
  pending_folder = -1;
  pass_on_signal(signal_number, report_actions);
  errno = saved_errno;
}

// Holds back the ending signals while the temporary file is created and its guard set up, so
// that no signal falls between the two.
struct HeldSignals {
  HeldSignals() {
    sigset_t all{};
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &earlier);
  }
  ~HeldSignals() { ::sigprocmask(SIG_SETMASK, &earlier, nullptr); }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;
  sigset_t earlier{};
};

void guard_temporary_file(int folder, const std::string& name) {
  if (name.size() >= sizeof pending_name) return;
  std::memcpy(pending_name, name.c_str(), name.size() + 1);
  pending_folder = folder;
  catch_ending_signals(remove_pending_report, report_actions);
}

void release_guard() {
  if (pending_folder < 0) return;
  restore_ending_signals(report_actions);
  pending_folder = -1;
}

// The folder part of `path` with its final slash ("" for a bare name), and the name after it.
std::string folder_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name after the folder part of `path`, inside `path` itself: a copy could find storage
// exhausted once the temporary file exists.
const char* name_within(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

int open_folder(const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  return ::open(path, kFolderAccess | O_DIRECTORY | O_CLOEXEC);
}

std::string random_letters() {
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::minstd_rand generator = [] {
    std::random_device seed;
    return std::minstd_rand(seed());
  }();
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string letters;
  for (int i = 0; i < kRandomLetters; ++i) letters += kLetters[pick(generator)];
  return letters;
}

// Creates a new file `stem` + six random letters in the report's folder, never opening one that
// exists, and stores its name and path; -1 with errno set when it cannot be created. Both are
// made before the file is: storage that runs out then leaves no file behind.
int create_exclusive(ReportFile& report, const std::string& stem) {
  std::string folder = folder_of(report.final_path);
  for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
    report.temp_name = stem + random_letters();
    report.temp_path = folder + report.temp_name;
    int fd = ::openat(report.folder_fd, report.temp_name.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Creates the temporary file, named after the report (.DEMO.XRJ.tessavor-a8Zk3q) so that one
// left behind by a killed run tells which report it belonged to. A report name too long to
// carry the mark falls back to the mark alone.
int create_temporary(ReportFile& report) {
  // Appended piece by piece: GCC 12 takes "." + name for an overlapping copy (-Wrestrict).
  std::string stem = ".";
  stem += name_of(report.final_path);
  stem += kTemporaryMark;
  int fd = create_exclusive(report, stem);
  if (fd < 0 && errno == ENAMETOOLONG) fd = create_exclusive(report, kTemporaryMark);
  return fd;
}

// What the new report takes over from an earlier one of the same name.
struct EarlierReport {
  bool exists = false;       // something of that name is there, which the new report replaces
  bool is_own_file = false;  // a regular file of its own, not a link to one elsewhere
  mode_t permissions = 0;    // the read, write and execute bits only
  uid_t owner = 0;
  gid_t group = 0;
};

// The attributes come only from the name itself, never through a link: a link to a file of
// anyone's (made in a shared folder, say) would otherwise lend that file's permissions to the
// new report, and the report would be theirs to write into.
EarlierReport earlier_report(int folder, const std::string& name) {
  EarlierReport earlier;
  struct stat itself {};
  if (::fstatat(folder, name.c_str(), &itself, AT_SYMLINK_NOFOLLOW) != 0) return earlier;
  earlier.exists = true;
  if (!S_ISREG(itself.st_mode)) return earlier;
  earlier.is_own_file = true;
  // Set-user-ID, set-group-ID and sticky bits would turn a report into something else.
  earlier.permissions = itself.st_mode & 0777;
  earlier.owner = itself.st_uid;
  earlier.group = itself.st_gid;
  return earlier;
}

// An earlier report keeps its permissions and, where the process may set them, its owner and
// group; a new one, or one that replaces a link or anything but a regular file, gets what the
// umask allows, as a file created by the usual open would.
bool take_over_attributes(int fd, const EarlierReport& earlier) {
  if (!earlier.is_own_file) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return ::fchmod(fd, 0666 & ~mask) == 0;
  }
  // Only a process with the right to may give a file away (root, or the owner keeping a group
  // of its own); otherwise the new report stays the process's, as any new file would.
  static_cast<void>(::fchown(fd, earlier.owner, earlier.group));
  return ::fchmod(fd, earlier.permissions) == 0;
}

bool is_directory(int folder, const std::string& name) {
  struct stat status {};
  return ::fstatat(folder, name.c_str(), &status, 0) == 0 && S_ISDIR(status.st_mode);
}

void close_folder(ReportFile& report) {
  if (report.folder_fd >= 0) ::close(report.folder_fd);
  report.folder_fd = -1;
}

// Only a folder that denies the process a new file sends the report to the earlier one: a full
// disk or a lack of inodes must leave the earlier report as it was.
bool folder_denies_new_files(int error) { return error == EACCES || error == EPERM; }

// Opens the earlier report `name` for writing in place and empties it; -1 when it is not a
// regular file of its own with one name (a link elsewhere, a second name, a FIFO), is marked
// read-only, or cannot be opened. Nothing is emptied before all of that is known.
int open_earlier_in_place(int folder, const std::string& name) {
  // O_NONBLOCK, so that a FIFO in the report's place is refused rather than waited on.
  int fd =
      ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return -1;
  struct stat status {};
  bool usable = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
                (status.st_mode & 0222) != 0;
  int flags = usable ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<ReportFile> create_report_file(const std::string& final_path) {
  ReportFile report;
  report.final_path = final_path;
  report.folder_fd = open_folder(folder_of(final_path));
  if (report.folder_fd < 0) return std::nullopt;
  std::string name = name_of(final_path);
  if (is_directory(report.folder_fd, name)) {
    close_folder(report);
    return std::nullopt;
  }
  int create_error = 0;
  {
    HeldSignals held;
    report.fd = create_temporary(report);
    create_error = errno;
    if (report.fd >= 0) guard_temporary_file(report.folder_fd, report.temp_name);
  }
  if (report.fd < 0 && folder_denies_new_files(create_error)) {
    report.temp_name.clear();
    report.temp_path.clear();
    report.fd = open_earlier_in_place(report.folder_fd, name);
    report.in_place = report.fd >= 0;
    // Emptied and written again, an earlier report may be written out at its close as it is at
    // a rename over it, so it is followed as one.
    report.replaces_earlier = report.in_place;
    if (report.in_place) return report;
  }
  if (report.fd < 0) {
    close_folder(report);
    return std::nullopt;
  }
  EarlierReport earlier = earlier_report(report.folder_fd, name);
  report.replaces_earlier = earlier.exists;
  if (!take_over_attributes(report.fd, earlier)) {
    discard_report_file(report);
    return std::nullopt;
  }
  return report;
}

bool is_marked_read_only(const std::string& path) {
  struct stat itself {};
  return ::lstat(path.c_str(), &itself) == 0 && S_ISREG(itself.st_mode) &&
         (itself.st_mode & 0222) == 0;
}

bool commit_report_file(ReportFile& report) {
  int closed = ::close(report.fd);
  report.fd = -1;
  if (report.in_place) {
    close_folder(report);
    return closed == 0;
  }
  bool renamed = closed == 0 && ::renameat(report.folder_fd, report.temp_name.c_str(),
                                           report.folder_fd, name_within(report.final_path)) == 0;
  if (!renamed) ::unlinkat(report.folder_fd, report.temp_name.c_str(), 0);
  release_guard();
  close_folder(report);
  return renamed;
}

void discard_report_file(ReportFile& report) {
  if (report.fd >= 0) ::close(report.fd);
  report.fd = -1;
  if (!report.in_place) ::unlinkat(report.folder_fd, report.temp_name.c_str(), 0);
  release_guard();
  close_folder(report);
}
