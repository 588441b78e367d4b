// End-to-end tests of a run on Windows: console line ends, names with drive letters and either
// separator, the refusal of an output that is the project file, and reports that cannot be
// put in place. Every refusal and fault leaves the folder as it was.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/file_names.h"
#include "platform/wide_path_win32.h"
#include "support/child_process.h"
#include "support/streams.h"
#include "support/temp_dir.h"

namespace {

const std::string kDemo = "LABEL TOP\n$A = $A + %1\nJUMP TOP\n";
const std::string kEarlier = "an earlier report\r\n";

TEST(WindowsRun, ConsoleTextEndsItsLinesInCarriageReturnLineFeed) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  ChildResult result = run_child({"DEMO.PRJ"}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(ends_with(result.raw_output, "Done\r\n\r\nOutput Filename is:  DEMO.XRJ\r\n"))
      << result.raw_output;
  EXPECT_FALSE(contains(result.output, "\r")) << result.output;
}

// The typed answer is read from standard input as on any other system: its CR before the line
// feed is dropped, a Ctrl-Z ends it, and the name ends at its first zero byte.
// Windows has no man: the help names the HTML page that the ZIP holds beside the program.
TEST(WindowsRun, HelpNamesTheManualPageBesideTheProgram) {
  ChildResult help = run_child({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(ends_with(help.output, "listed in the manual page tessavor(1): tessavor.html\n"))
      << help.output;
}

TEST(WindowsRun, TheTypedNameEndsAtItsLineOrItsFirstZeroByte) {
  struct Case {
    const char* what;
    std::string input;
    int status;
    std::string listing;
  } cases[] = {
      {"typed name", "demo.prj\n", 0, "DEMO.PRJ\nDEMO.XRJ\n"},
      {"typed name with carriage return", "demo.prj\r\n", 0, "DEMO.PRJ\nDEMO.XRJ\n"},
      {"a byte after the zero", std::string("DEMO.PRJ\0X\n", 11), 0, "DEMO.PRJ\nDEMO.XRJ\n"},
      {"zero first: an empty answer", std::string("\0DEMO.PRJ\n", 10), 1, "DEMO.PRJ\n"},
      {"empty answer", "\n", 1, "DEMO.PRJ\n"},
      // Windows would drop the blank and write the report to DEMO.XRJ, named DEMO.XRJ<blank>.
      {"a blank typed after the name", "demo.prj \n", 1, "DEMO.PRJ\n"},
      {"a Ctrl-Z ends the answer",
       "demo.prj\x1a"
       "junk\n",
       0, "DEMO.PRJ\nDEMO.XRJ\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.file("DEMO.PRJ"), kDemo);
    ChildResult result = run_child({}, in_directory(dir.path(), c.input));
    EXPECT_EQ(result.status, c.status) << result.output;
    EXPECT_EQ(list_directory(dir.path()), c.listing);
  }
}

// The file system ignores letter case, so the upper-cased name opens the file, whatever case
// it has on disk, and the report is named in capitals beside it.
TEST(WindowsRun, NamesOpenWhateverTheirCaseAndWithEitherSeparator) {
  struct Case {
    const char* what;
    std::string on_disk;  // relative to the folder
    std::string typed;    // relative, or with "<dir>" for the folder's full path
    std::string report;   // the report as the console names it
    std::string written;  // relative path of the report on disk, as the folder lists it
  } cases[] = {
      {"lower-case file, lower-case name", "menu.prj", "menu.prj", "MENU.XRJ", "MENU.XRJ"},
      {"mixed-case file", "Menu.Prj", "mENU.pRJ", "MENU.XRJ", "MENU.XRJ"},
      {"in a folder, forward slash", "work/menu.prj", "work/menu.prj", "WORK/MENU.XRJ",
       "work/MENU.XRJ"},
      {"in a folder, backslash", "work/menu.prj", "work\\menu.prj", "WORK\\MENU.XRJ",
       "work/MENU.XRJ"},
      {"dot and backslash", "menu.prj", ".\\menu.prj", ".\\MENU.XRJ", "MENU.XRJ"},
      {"drive letter and the drive's current folder", "menu.prj", "<drive>menu.prj",
       "<DRIVE>MENU.XRJ", "MENU.XRJ"},
      {"full path with the drive letter", "work/menu.prj", "<dir>\\work\\menu.prj",
       "<DIR>\\WORK\\MENU.XRJ", "work/MENU.XRJ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    std::filesystem::create_directory(dir.file("work"));
    write_file(dir.file(c.on_disk), kDemo);
    std::string drive = dir.path().substr(0, 2);  // "C:"
    auto filled = [&](std::string text) {
      for (auto [mark, value] : {std::pair<std::string, std::string>{"<dir>", dir.path()},
                                 {"<DIR>", upper_case_ascii(dir.path())},
                                 {"<drive>", drive},
                                 {"<DRIVE>", drive}}) {
        if (text.rfind(mark, 0) == 0) text = value + text.substr(mark.size());
      }
      return text;
    };
    ChildResult result = run_child({filled(c.typed)}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(ends_with(result.output, "Output Filename is:  " + filled(c.report) + "\n"))
        << result.output;
    std::string folder = c.written.find('/') == std::string::npos ? dir.path() : dir.file("work");
    std::string name = c.written.substr(c.written.find('/') + 1);
    EXPECT_TRUE(contains(list_directory(folder), name + "\n")) << list_directory(folder);
    EXPECT_TRUE(contains(read_file(dir.file(c.written)), "END OF REPORT"));
  }
}

// Each refusal ends with its message and status 1, writes no report and leaves the files that
// were there exactly as they were. Refusals of a name come before the progress line.
TEST(WindowsRun, RefusalsKeepEveryFileAsItWas) {
  struct Case {
    const char* what;
    std::string typed;
    void (*prepare)(const TempDir&);
    std::string message;
    bool before_progress = true;
  } cases[] = {
      {"name already has X and R", "old.xrj",
       [](const TempDir& d) { write_file(d.file("OLD.XRJ"), kDemo); },
       "Output file would replace the project file...\n"},
      {"the report's name in another letter case", "Old.Xrj",
       [](const TempDir& d) { write_file(d.file("old.xrj"), kDemo); },
       "Output file would replace the project file...\n"},
      {"the report's name through the current folder", ".\\old.xrj",
       [](const TempDir& d) { write_file(d.file("OLD.XRJ"), kDemo); },
       "Output file would replace the project file...\n"},
      {"a hard link of the report name", "hard.prj",
       [](const TempDir& d) {
         write_file(d.file("HARD.XRJ"), kDemo);
         ASSERT_TRUE(
             CreateHardLinkA(d.file("HARD.PRJ").c_str(), d.file("HARD.XRJ").c_str(), nullptr));
       },
       "Output file would replace the project file...\n"},
      {"the report's name is a folder", "demo.prj",
       [](const TempDir& d) {
         write_file(d.file("DEMO.PRJ"), kDemo);
         std::filesystem::create_directory(d.file("DEMO.XRJ"));
       },
       "Output file cannot be created...\n", false},
      {"a read-only earlier report is not replaced", "demo.prj",
       [](const TempDir& d) {
         write_file(d.file("DEMO.PRJ"), kDemo);
         write_file(d.file("DEMO.XRJ"), kEarlier);
         SetFileAttributesA(d.file("DEMO.XRJ").c_str(), FILE_ATTRIBUTE_READONLY);
       },
       "Output file cannot be created...\n", false},
      {"a folder is no project file", "folder.prj",
       [](const TempDir& d) { std::filesystem::create_directory(d.file("FOLDER.PRJ")); },
       "Project file not found...\n"},
      {"a device is no project file", "NUL", [](const TempDir&) {},
       "Project file is not a regular file...\n"},
      // Windows drops a final dot or blank: the report would be X.PXR, printed as X.PXR.
      {"a dot after the name", "x.prj.",
       [](const TempDir& d) { write_file(d.file("X.PRJ"), kDemo); }, "Project file not found...\n"},
      {"a blank after the name", "x.prj ",
       [](const TempDir& d) { write_file(d.file("X.PRJ"), kDemo); }, "Project file not found...\n"},
      // A stream of the file on NTFS, whose report would be a stream of the project file.
      {"a colon after the name", "x.prj:s.prj",
       [](const TempDir& d) { write_file(d.file("X.PRJ"), kDemo); }, "Project file not found...\n"},
      {"a colon after a drive and the name", "<drive>x.prj:s.prj",
       [](const TempDir& d) { write_file(d.file("X.PRJ"), kDemo); }, "Project file not found...\n"},
      {"the console is no project file", "CON", [](const TempDir&) {},
       "Project file is not a regular file...\n"},
      {"a printer is no project file", "PRN", [](const TempDir&) {},
       "Project file is not a regular file...\n"},
      {"a printer port is no project file", "lpt1", [](const TempDir&) {},
       "Project file is not a regular file...\n"},
      {"a device name with an extension", "con.prj", [](const TempDir&) {},
       "Project file is not a regular file...\n"},
      {"name too short after a drive colon", "<drive>ab",
       [](const TempDir& d) { write_file(d.file("AB"), kDemo); },
       "Project file name too short...\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.prepare(dir);
    std::string typed = c.typed;
    if (typed.rfind("<drive>", 0) == 0) typed = dir.path().substr(0, 2) + typed.substr(7);
    std::string before = list_directory(dir.path());
    ChildResult result = run_child({typed}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(ends_with(result.output, c.message)) << result.output;
    EXPECT_EQ(contains(result.output, "Working:"), !c.before_progress) << result.output;
    EXPECT_EQ(list_directory(dir.path()), before);
    if (file_exists(dir.file("DEMO.XRJ")) && !c.before_progress) {
      EXPECT_TRUE(read_file(dir.file("DEMO.XRJ")) == kEarlier ||
                  std::filesystem::is_directory(dir.file("DEMO.XRJ")));
    }
  }
}

// Six folders of 50 letters: 305 bytes, past MAX_PATH even as a relative path, which the ANSI
// functions refuse.
std::string long_relative_folder() {
  std::string folder;
  for (char last = '1'; last <= '6'; ++last) {
    folder += (folder.empty() ? "" : "\\") + std::string(49, 'd') + last;
  }
  return folder;
}

void write_long(const std::string& path, const std::string& bytes) {
  std::ofstream(std::filesystem::path(system_path(path)), std::ios::binary) << bytes;
}

std::string read_long(const std::string& path) {
  std::ifstream in(std::filesystem::path(system_path(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The names in the folder, sorted (std::filesystem lists the current folder for a \\?\ path).
std::string list_long(const std::string& path) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW((system_path(path) + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return "(no folder)";
  do {
    std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.emplace_back(name.begin(), name.end());
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end());
  std::string listing;
  for (const std::string& name : names) listing += name + "\n";
  return listing;
}

// The report replaces the earlier one in a folder whose path is longer than MAX_PATH, however
// the path is given, and no temporary file stays.
TEST(WindowsRun, PathsPastMaxPathWork) {
  TempDir dir;
  std::string relative = long_relative_folder();
  std::string folder = dir.path() + "\\" + relative;
  ASSERT_TRUE(std::filesystem::create_directories(system_path(folder)));
  struct Case {
    const char* what;
    std::string typed;
  } cases[] = {
      {"full path", folder + "\\demo.prj"},
      {"full path in the \\\\?\\ form", "\\\\?\\" + folder + "\\DEMO.PRJ"},
      {"relative path", relative + "\\demo.prj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_long(folder + "\\DEMO.PRJ", kDemo);
    write_long(folder + "\\DEMO.XRJ", kEarlier);
    ChildResult result = run_child({c.typed}, in_directory(dir.path()));
    EXPECT_EQ(result.status, 0) << result.output;
    std::string report = c.typed.substr(0, c.typed.size() - 8) + "DEMO.XRJ";
    EXPECT_TRUE(ends_with(result.output, "Output Filename is:  " + upper_case_ascii(report) + "\n"))
        << result.output;
    EXPECT_TRUE(ends_with(read_long(folder + "\\DEMO.XRJ"), "END OF REPORT ************\r\n"));
    EXPECT_EQ(list_long(folder), "DEMO.PRJ\nDEMO.XRJ\n");
  }
  // The test folder's own clean-up takes only short paths.
  for (std::string inner = folder; inner.size() > dir.path().size();
       inner = inner.substr(0, inner.rfind('\\'))) {
    DeleteFileW(system_path(inner + "\\DEMO.PRJ").c_str());
    DeleteFileW(system_path(inner + "\\DEMO.XRJ").c_str());
    RemoveDirectoryW(system_path(inner).c_str());
  }
}

// A project file named by its short 8.3 name is recognised as the report it would replace.
TEST(WindowsRun, AShortNameOfTheReportIsRefusedToo) {
  TempDir dir;
  write_file(dir.file("LONGNAMEPROJECT.XRJ"), kDemo);
  char short_path[MAX_PATH] = {};
  DWORD length =
      GetShortPathNameA(dir.file("LONGNAMEPROJECT.XRJ").c_str(), short_path, sizeof short_path);
  std::string short_name(short_path, length);
  short_name = short_name.substr(short_name.find_last_of("\\/") + 1);
  if (length == 0 || short_name == "LONGNAMEPROJECT.XRJ") {
    GTEST_SKIP() << "this file system keeps no short names";
  }
  ChildResult result = run_child({short_name}, in_directory(dir.path()));
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ends_with(result.output, "Output file would replace the project file...\n"))
      << short_name << "\n"
      << result.output;
  EXPECT_EQ(list_directory(dir.path()), "LONGNAMEPROJECT.XRJ\n");
}

// A program that holds the earlier report open without letting it be replaced: the new report
// cannot take its place, and the earlier one stays.
TEST(WindowsRun, AReportHeldOpenByAnotherProgramStaysAsItWas) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  write_file(dir.file("DEMO.XRJ"), kEarlier);
  HANDLE holder = CreateFileA(dir.file("DEMO.XRJ").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  ChildResult result = run_child({"DEMO.PRJ"}, in_directory(dir.path()));
  CloseHandle(holder);
  EXPECT_EQ(result.status, 1);
  EXPECT_TRUE(ends_with(result.output,
                        "Writing Cross Reference Output Data...\n"
                        "Error writing output file...\n"))
      << result.output;
  EXPECT_EQ(read_file(dir.file("DEMO.XRJ")), kEarlier);
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
}

TEST(WindowsRun, AProjectFileAnEditorHoldsOpenIsRead) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  HANDLE editor =
      CreateFileA(dir.file("DEMO.PRJ").c_str(), GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(editor, INVALID_HANDLE_VALUE);
  ChildResult result = run_child({"DEMO.PRJ"}, in_directory(dir.path()));
  CloseHandle(editor);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(contains(read_file(dir.file("DEMO.XRJ")), "END OF REPORT"));
}

// Started without standard handles, the program must not let the project file or the report
// take the place of standard output: the report is whole, its console text is lost, and the
// status says so.
TEST(WindowsRun, NoStandardHandlesLeaveTheReportWhole) {
  TempDir dir;
  write_file(dir.file("DEMO.PRJ"), kDemo);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;  // and every handle empty
  std::string command_line = "\"" + std::string(TESSAVOR_BINARY) + "\" DEMO.PRJ";
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(TESSAVOR_BINARY, command_line.data(), nullptr, nullptr, FALSE,
                             DETACHED_PROCESS, nullptr, dir.path().c_str(), &startup, &process));
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  EXPECT_EQ(exit_code, 1u);
  EXPECT_EQ(read_file(dir.file("DEMO.PRJ")), kDemo);
  std::string report = read_file(dir.file("DEMO.XRJ"));
  EXPECT_EQ(report.rfind("Tessavor\r\n", 0), 0u) << report.substr(0, 200);
  EXPECT_TRUE(ends_with(report, "************ END OF REPORT ************\r\n"));
  EXPECT_FALSE(contains(report, "Enter Project File"));
  EXPECT_EQ(list_directory(dir.path()), "DEMO.PRJ\nDEMO.XRJ\n");
}

}  // namespace
