// Tests of the server's --log file where the system has FIFOs and /dev/full: a log that no one
// reads or that cannot be written never holds up the server, and its failure is said once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using nlohmann::json;

std::string frame(const json& message) {
  std::string body = message.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A session whose every request is logged: initialize, a hover of a document not open, shutdown.
std::string logged_session() {
  return frame({{"jsonrpc", "2.0"},
                {"id", 1},
                {"method", "initialize"},
                {"params", {{"capabilities", json::object()}}}}) +
         frame({{"jsonrpc", "2.0"}, {"method", "initialized"}, {"params", json::object()}}) +
         frame({{"jsonrpc", "2.0"},
                {"id", 2},
                {"method", "textDocument/hover"},
                {"params",
                 {{"textDocument", {{"uri", "untitled:A"}}},
                  {"position", {{"line", 0}, {"character", 0}}}}}}) +
         frame({{"jsonrpc", "2.0"}, {"id", 3}, {"method", "shutdown"}}) +
         frame({{"jsonrpc", "2.0"}, {"method", "exit"}});
}

TEST(ServerLog, ALogThatCannotBeWrittenIsSaidOnceAndTheServerGoesOn) {
  TempDir folder;
  std::string fifo = folder.file("log.fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string errors;
  } cases[] = {
      {"/dev/full",
       std::string("tessavor: /dev/full: cannot write: ") + std::strerror(ENOSPC) + "\n"},
      {fifo, "tessavor: " + fifo + ": cannot write: " + std::strerror(ENXIO) + "\n"},  // no reader
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ChildResult result = run_child({"--lsp", "--log", c.path}, in_directory(".", logged_session()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, c.errors);
    EXPECT_NE(result.output.find("\"id\":3,\"jsonrpc\":\"2.0\",\"result\":null"), std::string::npos)
        << result.output;
  }
}

}  // namespace
