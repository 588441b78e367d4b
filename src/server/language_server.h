// tessavor --lsp: the language server on standard input and output.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/exit_status.h"

// What kept the server from serving.
enum class ServerStartFailure {
  none,
  reading_thread,  // the thread that reads the client's messages cannot be started
  no_server,       // this build has no language server
};

struct LanguageServerEnd {
  int status = kExitSuccess;
  ServerStartFailure failure = ServerStartFailure::none;
  std::string reason;  // the system's words for the failure
};

// Serves the client on standard input and output until exit or the end of the input, with the
// log in `log_file` when it is not null; `log_failed` is told, once, the errno of the first
// write to it that fails. Its status is 0 after a shutdown and 1 without one; 2 with `failure`
// set when it could not begin to serve. Prints nothing but its protocol and its log; throws
// std::bad_alloc only before it begins to serve.
LanguageServerEnd run_language_server(std::FILE* log_file,
                                      std::function<void(int error)> log_failed);
