// Project file opening on Windows, whose file names are case-insensitive: the upper-cased name
// opens the file as DOS would open it, so no second attempt with the name as typed is needed.
#include "platform/project_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>

#include "platform/file_names.h"
#include "platform/wide_path_win32.h"

namespace {

// Another program (an editor) may hold the file open for writing or even renaming.
constexpr DWORD kShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The identity of an open file: its volume and its index on that volume.
struct FileIdentity {
  DWORD volume = 0;
  DWORD index_high = 0;
  DWORD index_low = 0;
  bool operator==(const FileIdentity&) const = default;
};

bool identify(HANDLE file, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information)) return false;
  identity = {information.dwVolumeSerialNumber, information.nFileIndexHigh,
              information.nFileIndexLow};
  return true;
}

// Names Windows would open as another name or as part of a file, so no project file has them:
// a final component that ends in a dot or a blank, which Windows drops (X.PRJ. opens X.PRJ, and
// its report X.PXR. would be written as X.PXR), and a colon other than a drive's, which names a
// stream of a file on NTFS (X.PRJ:S.PRJ, whose report would be the stream X.PRJ:S.XRJ of the
// project file itself).
bool is_misleading_name(const std::string& path) {
  if (final_component_start(path) < path.size() && (path.back() == '.' || path.back() == ' ')) {
    return true;
  }
  // \\?\C:\ and \\.\C:\ have their drive behind the prefix.
  bool prefixed = path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0;
  std::size_t drive_colon = prefixed ? 5 : 1;
  for (std::size_t at = path.find(':'); at != std::string::npos; at = path.find(':', at + 1)) {
    char letter = at == drive_colon ? static_cast<char>(path[at - 1] | 0x20) : '\0';
    if (letter < 'a' || letter > 'z') return true;
  }
  return false;
}

// The C library's error number for why `path` did not open, as the POSIX open would set it.
int open_error(const std::string& path, DWORD error) {
  DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return EISDIR;
  }
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    default:
      return ENOENT;
  }
}

// Closes `handle` and sets errno to `error`; gives back the empty result.
std::optional<ProjectFile> refuse(HANDLE handle, int error) {
  CloseHandle(handle);
  errno = error;
  return std::nullopt;
}

}  // namespace

std::optional<ProjectFile> open_project_file(const std::string& typed_name,
                                             const std::string& folder,
                                             ProjectFileRefusal* refusal) {
  if (refusal != nullptr) *refusal = ProjectFileRefusal::not_found;
  if (typed_name.empty()) return std::nullopt;
  // The file system ignores letter case, so the upper-cased name finds the file as typed too.
  ProjectFile file{-1, folder + upper_case_ascii(typed_name)};
  if (is_misleading_name(file.opened_path)) {
    errno = ENOENT;
    return std::nullopt;
  }
  // Refused by its name, before anything is opened: opening a printer port may wait for it.
  if (names_dos_device(file.opened_path)) {
    if (refusal != nullptr) *refusal = ProjectFileRefusal::not_regular;
    errno = ENXIO;
    return std::nullopt;
  }
  HANDLE handle = CreateFileW(system_path(file.opened_path).c_str(), GENERIC_READ, kShareEverything,
                              nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    errno = open_error(file.opened_path, GetLastError());
    return std::nullopt;
  }
  // A device (NUL, CON, COM1) or a pipe is no project file: it may never end, or block. A
  // directory does not count either.
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    if (refusal != nullptr) *refusal = ProjectFileRefusal::not_regular;
    return refuse(handle, ENXIO);
  }
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(handle, &information)) return refuse(handle, EACCES);
  if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse(handle, EISDIR);
  file.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (file.fd < 0) return refuse(handle, EMFILE);
  return file;
}

bool project_file_exists(const std::string& typed_name, const std::string& folder) {
  return !found_project_file(typed_name, folder).empty();
}

std::string found_project_file(const std::string& typed_name, const std::string& folder) {
  if (typed_name.empty()) return {};
  // The file system ignores letter case, so the upper-cased name finds the file as typed too. A
  // device name (NUL, CON) stats as a character device, and a directory as one.
  struct _stat64 status {};
  std::string path = folder + upper_case_ascii(typed_name);
  bool found = ::_stat64(path.c_str(), &status) == 0 && (status.st_mode & _S_IFMT) == _S_IFREG;
  return found ? path : std::string();
}

bool names_open_file(const std::string& path, int fd) {
  HANDLE named = CreateFileW(system_path(path).c_str(), FILE_READ_ATTRIBUTES, kShareEverything,
                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  FileIdentity of_path;
  FileIdentity of_open;
  bool known =
      identify(named, of_path) && identify(reinterpret_cast<HANDLE>(::_get_osfhandle(fd)), of_open);
  CloseHandle(named);
  return known && of_path == of_open;
}
