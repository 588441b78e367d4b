// Tests of opening a project file on Windows by names that Windows reads in its own way: names it
// would open as another name or as a stream of a file, DOS devices, and paths past MAX_PATH.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "platform/descriptor_io.h"
#include "platform/project_file.h"
#include "platform/wide_path_win32.h"
#include "support/temp_dir.h"

namespace {

const std::string kDemo = "LABEL TOP\nJUMP TOP\n";

std::wstring widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring current_folder() {
  wchar_t folder[MAX_PATH + 1] = {};
  DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, folder);
  return std::wstring(folder, length);
}

// Six folders of 50 letters: 306 bytes, past MAX_PATH even as a relative path.
std::string long_relative_folder(char separator) {
  std::string folder;
  for (char last = '1'; last <= '6'; ++last) {
    if (!folder.empty()) folder += separator;
    folder += std::string(49, 'd') + last;
  }
  return folder;
}

// Removes the folder at `path` with everything in it, through the \\?\ form (the TempDir's own
// clean-up takes only short paths).
void remove_tree(const std::string& path) {
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((system_path(path) + L"\\*").c_str(), &entry);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      std::string inner = path + "\\" + std::string(name.begin(), name.end());
      if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        remove_tree(inner);
      } else {
        DeleteFileW(system_path(inner).c_str());
      }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
  }
  RemoveDirectoryW(system_path(path).c_str());
}

struct Opened {
  bool opened = false;
  ProjectFileRefusal refusal = ProjectFileRefusal::not_found;
  int error = 0;
};

Opened open_named(const std::string& name, const std::string& folder) {
  Opened result;
  errno = 0;
  std::optional<ProjectFile> file = open_project_file(name, folder, &result.refusal);
  result.error = errno;
  result.opened = file.has_value();
  if (file) close_descriptor(file->fd);
  return result;
}

// X.PRJ. and X.PRJ<blank> open X.PRJ, but their report X.PXR. would be written as X.PXR; a colon
// past the drive names a stream of a file, where the report would go into the project file.
TEST(WindowsProjectFile, NamesWindowsWouldReadAsAnotherFileAreNotFound) {
  TempDir dir;
  write_file(dir.file("X.PRJ"), kDemo);
  std::string full = dir.path() + "\\X.PRJ";
  struct Case {
    std::string name;
    bool opens;
  } cases[] = {
      {"X.PRJ", true},  // the file itself, to show the others are refused for their names
      {"x.prj", true},
      {full, true},
      {"\\\\?\\" + full, true},
      {"X.PRJ.", false},
      {"X.PRJ ", false},
      {"X.PRJ..", false},
      {"X.PRJ. ", false},
      {"x.prj:s.prj", false},
      {"X.PRJ::$DATA", false},  // the stream that is the file itself on NTFS
      {full + ":S.PRJ", false},
      {full + ".", false},
      {"\\\\?\\" + full + ":S", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The names with a drive stand alone; the others are inside the folder.
    Opened opened =
        open_named(c.name, c.name.find(':') == 1 || c.name[0] == '\\' ? "" : dir.path() + "\\");
    EXPECT_EQ(opened.opened, c.opens);
    if (!c.opens) {
      EXPECT_EQ(opened.refusal, ProjectFileRefusal::not_found);
      EXPECT_EQ(opened.error, ENOENT);
    }
  }
  EXPECT_EQ(list_directory(dir.path()), "X.PRJ\n");
}

// A DOS device is refused by its name, before anything is opened: PRN and LPT1 have no printer
// behind them here, so opening them would fail as a missing file would.
TEST(WindowsProjectFile, DosDevicesAreNotRegularFiles) {
  TempDir dir;
  std::filesystem::create_directory(dir.file("WORK"));
  for (const char* name : {"CON", "PRN", "LPT1", "NUL", "AUX", "COM1", "con", "con.prj", "LPT1.TXT",
                           "CON .PRJ", "WORK\\PRN"}) {
    SCOPED_TRACE(name);
    Opened opened = open_named(name, dir.path() + "\\");
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(opened.refusal, ProjectFileRefusal::not_regular);
    EXPECT_EQ(opened.error, ENXIO);
  }
}

// The ANSI functions refuse paths of MAX_PATH bytes or more; the wide ones take them in the
// \\?\ form, which has no . or .. and only backslashes, so the full path is given.
TEST(WindowsWidePath, PathsPastMaxPathTakeTheLiteralForm) {
  std::string relative = long_relative_folder('\\') + "\\X.PRJ";
  std::wstring expected_full = current_folder() + L"\\" + widened(relative);
  struct Case {
    std::string path;
    std::wstring expected;
  } cases[] = {
      {"X.PRJ", L"X.PRJ"},  // short paths keep their form
      {"work/../X.PRJ", L"work/../X.PRJ"},
      {"C:\\WORK\\X.PRJ", L"C:\\WORK\\X.PRJ"},
      {relative, L"\\\\?\\" + expected_full},
      {long_relative_folder('/') + "/X.PRJ", L"\\\\?\\" + expected_full},
      {"sub\\..\\" + relative, L"\\\\?\\" + expected_full},
      {"\\\\server\\share\\" + relative, L"\\\\?\\UNC\\server\\share\\" + widened(relative)},
      {"\\\\?\\C:\\" + relative, L"\\\\?\\C:\\" + widened(relative)},  // already literal
      {"\\\\.\\COM1", L"\\\\.\\COM1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(system_path(c.path), c.expected);
  }
}

TEST(WindowsProjectFile, PathsPastMaxPathOpen) {
  TempDir dir;
  std::string relative = long_relative_folder('\\');
  std::string folder = dir.path() + "\\" + relative;
  ASSERT_TRUE(std::filesystem::create_directories(system_path(folder)));
  {
    std::ofstream out(std::filesystem::path(system_path(folder + "\\X.PRJ")), std::ios::binary);
    out << kDemo;
  }
  struct Case {
    std::string name;
    std::string folder;
  } cases[] = {
      {folder + "\\x.prj", ""},
      {"\\\\?\\" + folder + "\\X.PRJ", ""},
      {relative + "\\x.prj", dir.path() + "\\"},
      {"x.prj", folder + "\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Opened opened = open_named(c.name, c.folder);
    EXPECT_TRUE(opened.opened) << opened.error;
  }
  remove_tree(dir.path() + "\\" + relative.substr(0, 50));
}

}  // namespace
