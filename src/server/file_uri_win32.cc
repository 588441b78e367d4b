// file: URI paths on Windows: a drive's path in a URI is /C:/MENUS/X.PRJ, with forward slashes.
#include "server/file_uri.h"

namespace {

bool is_drive(const std::string& text, std::size_t at) {
  if (text.size() < at + 2 || text[at + 1] != ':') return false;
  char letter = text[at];
  return (letter >= 'a' && letter <= 'z') || (letter >= 'A' && letter <= 'Z');
}

}  // namespace

std::string file_name_of_uri_path(std::string path) {
  if (path.size() >= 3 && path[0] == '/' && is_drive(path, 1)) path.erase(0, 1);
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::string uri_path_of_file_name(std::string name) {
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  if (is_drive(name, 0)) return "/" + name;
  return name;
}
