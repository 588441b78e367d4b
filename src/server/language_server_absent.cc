// tessavor --lsp in a build made without nlohmann-json, which the language server reads its
// messages with: it says so and serves nothing.
#include <cstdio>
#include <functional>

#include "server/language_server.h"

int run_language_server(std::FILE*, std::function<void(int error)>, std::FILE* err) {
  std::fputs(
      "tessavor: this build has no language server: nlohmann-json was missing when it was "
      "built\n",
      err);
  return 2;
}
