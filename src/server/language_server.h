// tessavor --lsp: the language server on standard input and output.
#pragma once

#include <cstdio>
#include <functional>

// Serves the client on standard input and output until exit or the end of the input, with the
// log in `log_file` when it is not null; `log_failed` is told, once, the errno of the first
// write to it that fails. Returns the exit status: 0 after a shutdown, 1 without one, 2 when
// this build has no language server (said on `err`).
int run_language_server(std::FILE* log_file, std::function<void(int error)> log_failed,
                        std::FILE* err);
