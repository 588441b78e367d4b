// Paths for the wide-character Windows functions.
#include "platform/wide_path_win32.h"

#include <windows.h>

#include <string_view>

namespace {

constexpr std::wstring_view kLiteralPrefix =
    L"\\\\?\\";  // the path goes to the file system as it is
constexpr std::wstring_view kDevicePrefix = L"\\\\.\\";  // a device, or a path in the device space
constexpr std::wstring_view kSharePrefix = L"\\\\";

bool starts_with(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::wstring widened(const std::string& path) {
  if (path.empty()) return {};
  int size = MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()), wide.data(), size);
  return wide;
}

// The full path Windows makes of `path` (the current folder, or the drive's, in front; . and ..
// resolved; a device name turned into \\.\NAME); empty when it makes none.
std::wstring full_path(const std::wstring& path) {
  if (path.empty()) return {};
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return {};
  std::wstring full(size, L'\0');
  DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) return {};
  full.resize(length);
  return full;
}

bool is_literal(std::wstring_view path) {
  return starts_with(path, kLiteralPrefix) || starts_with(path, kDevicePrefix);
}

}  // namespace

std::wstring system_path(const std::string& path) {
  std::wstring wide = widened(path);
  if (is_literal(wide)) return wide;
  std::wstring full = full_path(wide);
  // A short path keeps the form it was given in, which every version of Windows opens.
  if (full.size() < MAX_PATH || is_literal(full)) return wide;
  if (starts_with(full, kSharePrefix)) {
    return std::wstring(kLiteralPrefix) + L"UNC\\" + full.substr(kSharePrefix.size());
  }
  return std::wstring(kLiteralPrefix) + full;
}

bool names_dos_device(const std::string& path) {
  std::wstring wide = widened(path);
  if (is_literal(wide)) return false;
  // Windows itself decides: a name it takes for a device comes back as \\.\NAME.
  return starts_with(full_path(wide), kDevicePrefix);
}
