// file: URIs and the paths they name. Only file: URIs name a place on disk; an untitled
// document's URI names none.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The path that a file: URI names, percent-escapes decoded; empty for another scheme, a remote
// host, or an escape that decodes to a zero byte.
std::optional<std::string> path_of_uri(std::string_view uri);

// The file: URI of the absolute `path`, every byte but the unreserved ones and the separators
// percent-escaped.
std::string uri_of_path(const std::string& path);

// The relative URI reference of the relative `path`, escaped as uri_of_path escapes, colons too.
std::string relative_uri_of_path(const std::string& path);

// The platform's half: a URI's path as a file name (on Windows, /C:/X.PRJ is C:/X.PRJ), and a
// file name as a URI's path (on Windows, C:\X.PRJ is /C:/X.PRJ).
std::string file_name_of_uri_path(std::string path);
std::string uri_path_of_file_name(std::string name);
