// The language server's log file, opened to append to without ever waiting for a reader.
#pragma once

#include <cstdio>
#include <string>

// Opens `path` to append to, creating it when missing. Never waits: a FIFO that no one reads
// fails at once with ENXIO instead of holding the server at its start, and where the system
// allows it a write that would wait fails instead. Null, with errno set, when it cannot be
// opened.
std::FILE* open_log_file(const std::string& path);
