// Report file creation and replacement on Windows.
#include "platform/report_file.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <iterator>

#include "platform/file_names.h"
#include "platform/wide_path_win32.h"

namespace {

// While a temporary report exists, Ctrl-C, Ctrl-Break or a closed console window removes it
// before the process ends, so an interrupted run leaves the folder as it found it. The handler
// runs on a thread of its own while the run goes on: the path is kept in a fixed buffer, in the
// form the wide functions take, which is never longer than this.
wchar_t pending_path[32768];
volatile LONG has_pending_path = 0;

BOOL WINAPI remove_pending_report(DWORD /*event*/) {
  if (has_pending_path) DeleteFileW(pending_path);
  return FALSE;  // the next handler, in the end the system's, ends the process
}

void guard_temporary_file(const std::string& path) {
  std::wstring wide = system_path(path);
  if (wide.size() >= std::size(pending_path)) return;
  std::memcpy(pending_path, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  has_pending_path = 1;
  // A process started with Ctrl-C ignored gets no Ctrl-C event at all, so it stays ignored.
  SetConsoleCtrlHandler(remove_pending_report, TRUE);
}

void release_guard() {
  if (!has_pending_path) return;
  SetConsoleCtrlHandler(remove_pending_report, FALSE);
  has_pending_path = 0;
}

constexpr const char* kTemporaryMark = ".tessavor-";

// A folder cannot become the report, and a report its owner marked read-only is not replaced
// (Windows itself refuses to move a file over it). `attributes` are those of the final path.
bool cannot_be_replaced(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0;
}

// Six letters and digits that differ from run to run and from try to try.
std::string unique_suffix(unsigned attempt) {
  constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long long seed =
      GetTickCount64() * 2654435761ULL ^ GetCurrentProcessId() * 40503ULL ^ attempt * 2246822519ULL;
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += kDigits[seed % 36];
    seed /= 36;
  }
  return suffix;
}

// Creates a new file at `pattern` followed by a unique suffix, for writing. The handler above
// may delete it while it is open, so deleting is shared.
HANDLE create_unique_file(const std::string& pattern, std::string& path) {
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    path = pattern + unique_suffix(attempt);
    HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return file;
    DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
  }
  return INVALID_HANDLE_VALUE;
}

// The earlier report at `path`, opened for writing in place and emptied, when the folder denied
// the temporary file: only a file of its own with one name (no link or other reparse point, no
// second hard link) that is not marked read-only. Invalid when it cannot be opened so; nothing
// is emptied before all of that is known.
HANDLE open_earlier_in_place(const std::string& path, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return INVALID_HANDLE_VALUE;
  HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return file;
  BY_HANDLE_FILE_INFORMATION information{};
  if (!GetFileInformationByHandle(file, &information) || information.nNumberOfLinks != 1 ||
      !SetEndOfFile(file)) {
    CloseHandle(file);
    return INVALID_HANDLE_VALUE;
  }
  return file;
}

}  // namespace

std::optional<ReportFile> create_report_file(const std::string& final_path) {
  DWORD earlier_attributes = GetFileAttributesW(system_path(final_path).c_str());
  if (cannot_be_replaced(earlier_attributes)) return std::nullopt;
  std::size_t name_start = final_component_start(final_path);
  std::string folder = final_path.substr(0, name_start);
  ReportFile report;
  report.final_path = final_path;
  report.replaces_earlier = earlier_attributes != INVALID_FILE_ATTRIBUTES;
  // Named after the report (.DEMO.XRJ.tessavor-a8zk3q), so that one left behind by a killed run
  // tells which report it belonged to; a path too long for that gets the mark alone.
  HANDLE file = create_unique_file(folder + "." + final_path.substr(name_start) + kTemporaryMark,
                                   report.temp_path);
  if (file == INVALID_HANDLE_VALUE)
    file = create_unique_file(folder + kTemporaryMark, report.temp_path);
  // Only a folder that denies a new file, never a full disk, sends the report to the earlier one.
  if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
    report.temp_path.clear();
    file = open_earlier_in_place(final_path, earlier_attributes);
    report.in_place = file != INVALID_HANDLE_VALUE;
  }
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  if (!report.in_place) {
    report.temp_name = report.temp_path.substr(name_start);
    guard_temporary_file(report.temp_path);
  }
  report.fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(file), _O_WRONLY | _O_BINARY);
  if (report.fd < 0) {
    CloseHandle(file);
    if (!report.in_place) DeleteFileW(system_path(report.temp_path).c_str());
    release_guard();
    return std::nullopt;
  }
  return report;
}

bool is_marked_read_only(const std::string& path) {
  DWORD attributes = GetFileAttributesW(system_path(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0 &&
         (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool commit_report_file(ReportFile& report) {
  bool closed = ::_close(report.fd) == 0;
  report.fd = -1;
  if (report.in_place) return closed;
  // An earlier report that another program holds open without sharing its deletion stays
  // as it is, and the move fails.
  bool moved = closed && MoveFileExW(system_path(report.temp_path).c_str(),
                                     system_path(report.final_path).c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  if (!moved) DeleteFileW(system_path(report.temp_path).c_str());
  release_guard();
  return moved;
}

void discard_report_file(ReportFile& report) {
  if (report.fd >= 0) ::_close(report.fd);
  report.fd = -1;
  if (!report.in_place) DeleteFileW(system_path(report.temp_path).c_str());
  release_guard();
}
