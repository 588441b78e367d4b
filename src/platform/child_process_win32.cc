// The child on Windows: CreateProcessW on a command line quoted as the C runtime splits it,
// with no window and no standard streams of ours.
#include "platform/child_process.h"

#include <windows.h>

namespace {

// An argument as the C runtime handed it over, in the ANSI code page, made wide.
std::wstring widened(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

// One argument quoted so that CommandLineToArgvW gives it back: backslashes doubled before a
// quote and before the closing quote.
void append_quoted(std::wstring& line, const std::wstring& argument) {
  line += L'"';
  std::size_t backslashes = 0;
  for (wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    line.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, L'\\');
  line += L'"';
}

}  // namespace

ChildEnd run_child_process(const std::vector<std::string>& arguments) {
  ChildEnd end;
  if (arguments.empty()) {
    end.error = "no program named";
    return end;
  }
  std::wstring line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += L' ';
    append_quoted(line, widened(argument));
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                      nullptr, &startup, &process)) {
    end.error = "cannot be run (error " + std::to_string(GetLastError()) + ")";
    return end;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  end.started = true;
  end.status = static_cast<int>(status);
  return end;
}
