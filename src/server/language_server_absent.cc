// tessavor --lsp in a build made without nlohmann-json, which the language server reads its
// messages with: it serves nothing.
#include <cstdio>
#include <functional>

#include "platform/exit_status.h"
#include "server/language_server.h"

LanguageServerEnd run_language_server(std::FILE*, std::function<void(int error)>) {
  return {kExitTrouble, ServerStartFailure::no_server, {}};
}
