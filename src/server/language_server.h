// tessavor --lsp: the language server on standard input and output.
#pragma once

#include <cstdio>
#include <string>

// Serves the client on standard input and output until exit or the end of the input, with the
// log in the file `log_path` when it is not empty. Returns the exit status: 0 after a
// shutdown, 1 without one, 2 when the log file cannot be opened (said on `err`).
int run_language_server(const std::string& log_path, std::FILE* err);
