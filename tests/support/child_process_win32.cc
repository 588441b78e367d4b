// Child processes for end-to-end tests on Windows: CreateProcess with pipes for the standard
// handles, read and written by threads of their own so that no pipe can fill up and stall.
#include "support/child_process.h"

#include <windows.h>

#include <stdexcept>
#include <thread>

namespace {

// One argument quoted as the C runtime splits a command line: backslashes count only before
// a quote.
std::string quoted_argument(const std::string& argument) {
  // An empty argument needs quotes or it would vanish from the command line. Backslashes alone
  // need none, since without a quote after them they are literal.
  if (!argument.empty() && argument.find_first_of(" \t\"") == std::string::npos) return argument;
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Each backslash before a quote is doubled and one more escapes the quote itself: one
    // backslash and a quote become three backslashes and a quote.
    if (c == '"') backslashes = backslashes * 2 + 1;
    text.append(backslashes, '\\');
    backslashes = 0;
    text += c;
  }
  // The closing quote follows, so trailing backslashes are doubled too; a folder with a space in
  // its name that ends in one backslash gets two, and the quote still closes.
  text.append(backslashes * 2, '\\');
  return text + "\"";
}

struct Pipe {
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A pipe whose `child_end` (the read or the write end) the child inherits.
Pipe make_pipe(bool child_reads) {
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  Pipe pipe;
  if (!CreatePipe(&pipe.read, &pipe.write, &inheritable, 0)) {
    throw std::runtime_error("CreatePipe failed");
  }
  // Both ends are created inheritable, so the parent's end is taken back here. Otherwise a child
  // reading its input would hold the write end as well and never see the end.
  SetHandleInformation(child_reads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT, 0);
  return pipe;
}

// Ends when ReadFile fails, as it does once the last write handle is closed and the pipe is empty.
// Takes over the handle and closes it.
void read_all(HANDLE from, std::string& into) {
  char buffer[65536];
  DWORD got = 0;
  while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0) into.append(buffer, got);
  CloseHandle(from);
}

// Stops early when the child has closed its input. Closing the handle is what tells the child that
// the input is over.
void write_all(HANDLE to, const std::string& bytes) {
  std::size_t sent = 0;
  DWORD put = 0;
  while (
      sent < bytes.size() &&
      WriteFile(to, bytes.data() + sent, static_cast<DWORD>(bytes.size() - sent), &put, nullptr) &&
      put > 0) {
    sent += put;
  }
  CloseHandle(to);
}

// Console text as the program wrote it, with the Windows line end CR LF turned into LF.
std::string with_line_feeds(const std::string& text) {
  std::string plain;
  plain.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a CR directly before an LF is dropped; a lone one stays, even as the last character.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    plain += text[i];
  }
  return plain;
}

}  // namespace

bool can_start(const std::string& path) {
  HANDLE file =
      CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  char magic[2] = {};
  DWORD got = 0;
  bool read = ReadFile(file, magic, sizeof magic, &got, nullptr) && got == sizeof magic;
  CloseHandle(file);
  return read && magic[0] == 'M' && magic[1] == 'Z';  // the DOS header of every executable
}

ChildOptions in_directory(const std::string& directory, std::optional<std::string> input) {
  ChildOptions options;
  options.directory = directory;
  options.input = std::move(input);
  return options;
}

ChildResult run_child(const std::vector<std::string>& arguments, const ChildOptions& options) {
  if (options.before_exec) throw std::logic_error("before_exec needs fork, which Windows lacks");
  std::string command_line = quoted_argument(options.program);
  for (const std::string& argument : arguments) command_line += " " + quoted_argument(argument);

  Pipe out = make_pipe(false);
  Pipe err = make_pipe(false);
  // The write end stays null without input, which the failure path below checks before closing it.
  Pipe in{};
  if (options.input) {
    in = make_pipe(true);
  } else {
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    in.read = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                          OPEN_EXISTING, 0, nullptr);
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in.read;
  startup.hStdOutput = out.write;
  startup.hStdError = err.write;
  PROCESS_INFORMATION process{};
  // CreateProcessA takes the command line through a non-const pointer, so it gets a terminated
  // copy of its own.
  std::vector<char> writable(command_line.begin(), command_line.end());
  writable.push_back('\0');
  BOOL started = CreateProcessA(
      options.program.c_str(), writable.data(), nullptr, nullptr, TRUE, 0, nullptr,
      options.directory.empty() ? nullptr : options.directory.c_str(), &startup, &process);
  // The child has its own handles by now. While the parent kept a write end open, read_all would
  // wait forever.
  CloseHandle(out.write);
  CloseHandle(err.write);
  CloseHandle(in.read);
  if (!started) {
    CloseHandle(out.read);
    CloseHandle(err.read);
    if (in.write != nullptr) CloseHandle(in.write);
    throw std::runtime_error("CreateProcess failed: " + command_line);
  }
  ChildResult result;
  // Errors and input get their own threads while this one reads the output, so a child blocked on
  // one full pipe is never waiting for another to finish.
  std::thread errors([&] { read_all(err.read, result.errors); });
  std::thread input;
  if (options.input) input = std::thread([&] { write_all(in.write, *options.input); });
  read_all(out.read, result.raw_output);
  // Both threads refer to local variables, so they must end before this function returns; the
  // errors are converted only after this join.
  errors.join();
  if (input.joinable()) input.join();
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(process.hProcess, &exit_code);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  // The unsigned code is cast, so 0xFFFFFFFF becomes -1; the signal field keeps its 0 here.
  result.status = static_cast<int>(exit_code);
  result.output = with_line_feeds(result.raw_output);
  result.errors = with_line_feeds(result.errors);
  return result;
}
