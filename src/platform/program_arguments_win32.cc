// The arguments on Windows. The shell hands the command line over as it was typed, so the
// program expands its wildcards itself, as Windows console programs do: only a * or ? outside
// double quotes, which argv no longer shows, so the command line is split once more here.
#include "platform/program_arguments.h"

#include <windows.h>

#include <algorithm>
#include <optional>

#include "platform/file_names.h"
#include "platform/program_arguments_win32.h"
#include "platform/wide_path_win32.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The program's path ends at the first blank, or is everything between two quotes.
std::size_t skip_program_path(std::string_view line, std::string& path) {
  std::size_t at = 0;
  if (!line.empty() && line[0] == '"') {
    std::size_t end = line.find('"', 1);
    path = line.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
    return end == std::string_view::npos ? line.size() : end + 1;
  }
  while (at < line.size() && !is_blank(line[at])) path += line[at++];
  return at;
}

// Reads one argument from `at`, which is on its first byte; leaves `at` behind it.
CommandLineArgument read_argument(std::string_view line, std::size_t& at, DoubledQuote doubled) {
  CommandLineArgument argument;
  bool quoted = false;
  for (;;) {
    std::size_t backslashes = 0;
    while (at < line.size() && line[at] == '\\') {
      ++at;
      ++backslashes;
    }
    bool copy = true;
    if (at < line.size() && line[at] == '"') {
      if (backslashes % 2 == 0) {
        bool doubled_inside = quoted && at + 1 < line.size() && line[at + 1] == '"';
        if (doubled_inside) {
          ++at;  // the second quote is the one copied
          if (doubled == DoubledQuote::ends_quotes) quoted = false;
        } else {
          copy = false;
          quoted = !quoted;
        }
      }
      backslashes /= 2;
    }
    argument.text.append(backslashes, '\\');
    if (at >= line.size() || (!quoted && is_blank(line[at]))) return argument;
    if (copy) {
      // A double-byte character is copied whole: its second byte is never a quote or a wildcard.
      if (IsDBCSLeadByte(static_cast<BYTE>(line[at])) && at + 1 < line.size()) {
        argument.text += line[at++];
      } else if (!quoted && (line[at] == '*' || line[at] == '?')) {
        argument.unquoted_wildcard = true;
      }
      argument.text += line[at];
    }
    ++at;
  }
}

// A found name in the code page; a name the code page cannot hold takes its short name, which
// opens the same file.
std::string narrowed(const WIN32_FIND_DATAW& entry) {
  const wchar_t* name = entry.cFileName;
  BOOL replaced = FALSE;
  int size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, &replaced);
  if (replaced && entry.cAlternateFileName[0] != L'\0') {
    name = entry.cAlternateFileName;
    size = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
  }
  if (size <= 0) return {};
  std::string text(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, name, -1, text.data(), size, nullptr, nullptr);
  text.pop_back();  // the terminating zero
  return text;
}

bool sorts_before(const std::string& a, const std::string& b) {
  std::string upper_a = upper_case_ascii(a);
  std::string upper_b = upper_case_ascii(b);
  return upper_a != upper_b ? upper_a < upper_b : a < b;
}

// The CRT's own split of the command line, when one of the two rules gives it: only then is it
// known which wildcards were quoted.
std::optional<std::vector<CommandLineArgument>> split_as_given(
    std::string_view command_line, const std::vector<std::string>& given) {
  for (DoubledQuote doubled : {DoubledQuote::stays_quoted, DoubledQuote::ends_quotes}) {
    std::vector<CommandLineArgument> split = split_command_line(command_line, doubled);
    split.erase(split.begin());  // the program's path
    bool same =
        split.size() == given.size() &&
        std::equal(split.begin(), split.end(), given.begin(),
                   [](const CommandLineArgument& a, const std::string& b) { return a.text == b; });
    if (same) return split;
  }
  return std::nullopt;
}

}  // namespace

std::vector<CommandLineArgument> split_command_line(std::string_view command_line,
                                                    DoubledQuote doubled_quote) {
  std::vector<CommandLineArgument> arguments(1);
  std::size_t at = skip_program_path(command_line, arguments[0].text);
  for (;;) {
    while (at < command_line.size() && is_blank(command_line[at])) ++at;
    if (at >= command_line.size()) return arguments;
    arguments.push_back(read_argument(command_line, at, doubled_quote));
  }
}

std::vector<std::string> wildcard_matches(const std::string& pattern) {
  std::string folder = pattern.substr(0, final_component_start(pattern));
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(system_path(pattern).c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::vector<std::string> names;
  do {
    std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(folder + narrowed(entry));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(names.begin(), names.end(), sorts_before);
  return names;
}

std::vector<std::string> expand_arguments(const std::vector<CommandLineArgument>& arguments) {
  std::vector<std::string> expanded;
  bool options_ended = false;
  for (const CommandLineArgument& argument : arguments) {
    const std::string& text = argument.text;
    // /? would otherwise match a one-letter name at the top of the drive.
    bool option = !options_ended && (text.rfind("--", 0) == 0 || text == "/?");
    if (!options_ended && text == "--") options_ended = true;
    std::vector<std::string> matches;
    if (argument.unquoted_wildcard && !option) matches = wildcard_matches(text);
    if (matches.empty()) {
      expanded.push_back(text);
    } else {
      expanded.insert(expanded.end(), matches.begin(), matches.end());
    }
  }
  return expanded;
}

std::vector<std::string> program_arguments(int argc, char** argv) {
  std::vector<std::string> given(argv + 1, argv + argc);
  std::optional<std::vector<CommandLineArgument>> split = split_as_given(GetCommandLineA(), given);
  return split ? expand_arguments(*split) : given;
}
