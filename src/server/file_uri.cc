// file: URIs.
#include "server/file_uri.h"

namespace {

// Turns file: URIs into file names and back. On the way in, the scheme and host are checked, the
// query and fragment cut off, the escapes decoded, and the result handed to the platform's half.
// The way out runs in reverse order: the platform's half first gives the name its URI form, then
// its bytes are escaped.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Only `text` is folded to lower case, so `prefix` must be given in lower case.
bool starts_with_letters(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] + 32) : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> path_of_uri(std::string_view uri) {
  if (!starts_with_letters(uri, "file://")) return std::nullopt;
  uri.remove_prefix(7);
  std::size_t slash = uri.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view host = uri.substr(0, slash);
  if (!host.empty() && !starts_with_letters(host, "localhost")) return std::nullopt;
  uri.remove_prefix(slash);
  // Cut before decoding, so that an escaped %3F or %23 stays part of the name.
  uri = uri.substr(0, uri.find_first_of("?#"));
  std::string path;
  for (std::size_t i = 0; i < uri.size(); ++i) {
    // A percent sign without two hex digits behind it is kept as it stands; %20 gives 2 * 16 + 0 =
    // 32, a space.
    if (uri[i] == '%' && i + 2 < uri.size()) {
      int high = hex_value(uri[i + 1]);
      int low = hex_value(uri[i + 2]);
      if (high >= 0 && low >= 0) {
        char byte = static_cast<char>(high * 16 + low);
        if (byte == '\0') return std::nullopt;
        path += byte;
        i += 2;
        continue;
      }
    }
    path += uri[i];
  }
  return file_name_of_uri_path(std::move(path));
}

namespace {

// `text` with every byte but the unreserved ones, the separators and, when `colons` says so,
// colons percent-escaped.
std::string percent_escaped(const std::string& text, bool colons) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                 (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' ||
                 c == '/' || (colons && c == ':');
    if (plain) {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 15];
    }
  }
  return uri;
}

}  // namespace

// The colon of a drive stays, as Windows editors write it.
std::string uri_of_path(const std::string& path) {
  return "file://" + percent_escaped(uri_path_of_file_name(path), true);
}

// A colon would make the reference's first segment a scheme (A:B.PRJ), so it is escaped.
std::string relative_uri_of_path(const std::string& path) {
  return percent_escaped(uri_path_of_file_name(path), false);
}
