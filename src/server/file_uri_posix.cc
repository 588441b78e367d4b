// file: URI paths on POSIX systems, where they are the file names as they stand.
#include "server/file_uri.h"

std::string file_name_of_uri_path(std::string path) { return path; }

std::string uri_path_of_file_name(std::string name) { return name; }
