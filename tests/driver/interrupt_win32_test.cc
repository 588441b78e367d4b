// Ctrl-C on Windows while the report is being written: the run ends as interrupted and
// leaves neither its temporary report nor a changed earlier one. The event needs a console, so
// without one (a test run with its output in a pipe) the test skips, unless
// TESSAVOR_REQUIRE_CONSOLE is set, as in the run inside a pseudo-terminal.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace {

const std::string kEarlier = "an earlier report\r\n";

bool has_temporary_report(const TempDir& dir) {
  WIN32_FIND_DATAA found{};
  HANDLE search = FindFirstFileA(dir.file(".BIG.XRJ.tessavor-*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return true;
}

// Starts the program on `project` in `dir` on this console; its console text goes to NUL.
PROCESS_INFORMATION start_on_this_console(const TempDir& dir, const std::string& project) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                           &inheritable, OPEN_EXISTING, 0, nullptr);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nul;
  startup.hStdOutput = nul;
  startup.hStdError = nul;
  std::string command_line = "\"" + std::string(TESSAVOR_BINARY) + "\" " + project;
  PROCESS_INFORMATION process{};
  // The program stays in this process group: a new group would start with Ctrl-C turned off.
  if (!CreateProcessA(TESSAVOR_BINARY, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      dir.path().c_str(), &startup, &process)) {
    process.hProcess = nullptr;
  }
  CloseHandle(nul);
  return process;
}

// Wine (8.0) delivers a console's Ctrl-C to the process that generates it but not to the other
// processes on the console, as Windows does; there the test cannot see the program's handler.
bool under_wine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Ctrl-C reaches every process on the console: the test itself takes it and goes on.
BOOL WINAPI survive_interrupt(DWORD event) { return event == CTRL_C_EVENT; }

TEST(WindowsInterrupt, CtrlCWhileWritingRemovesTheTemporaryReport) {
  if (under_wine()) GTEST_SKIP() << "Wine does not pass a console's Ctrl-C on to other processes";
  if (GetConsoleWindow() == nullptr && !AttachConsole(ATTACH_PARENT_PROCESS)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &info)) {
      if (std::getenv("TESSAVOR_REQUIRE_CONSOLE") != nullptr) FAIL() << "no console";
      GTEST_SKIP() << "no console: Ctrl-C cannot be sent";
    }
  }
  TempDir dir;
  std::string project;
  for (int i = 0; i < 400'000; ++i) project += "LABEL L" + std::to_string(i) + "\n";
  write_file(dir.file("BIG.PRJ"), project);
  write_file(dir.file("BIG.XRJ"), kEarlier);

  SetConsoleCtrlHandler(survive_interrupt, TRUE);
  PROCESS_INFORMATION process = start_on_this_console(dir, "BIG.PRJ");
  ASSERT_NE(process.hProcess, nullptr) << "CreateProcess failed: " << GetLastError();
  bool seen = false;
  while (!seen && WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT) {
    seen = has_temporary_report(dir);
    if (!seen) Sleep(1);
  }
  bool sent = seen && GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
  WaitForSingleObject(process.hProcess, 60'000);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  Sleep(100);  // the test's own handler has run by now
  SetConsoleCtrlHandler(survive_interrupt, FALSE);

  ASSERT_TRUE(seen) << "the run ended before its temporary report was seen";
  EXPECT_TRUE(sent) << "GenerateConsoleCtrlEvent failed";
  EXPECT_EQ(exit_code, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
  EXPECT_TRUE(read_file(dir.file("BIG.XRJ")) == kEarlier) << "the earlier report was replaced";
  EXPECT_EQ(list_directory(dir.path()), "BIG.PRJ\nBIG.XRJ\n");
}

}  // namespace
