// The log file on Windows, where opening a file never waits for a reader.
#include "platform/log_file.h"

std::FILE* open_log_file(const std::string& path) { return std::fopen(path.c_str(), "a"); }
